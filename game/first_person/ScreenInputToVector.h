// The camera drag area: turns finger moves into drag distances in pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace Systems::FirstPerson::Scripts {

class ScreenInputToVector : public Engine::Component {
public:
    using OnVectorScreenCahnge = void(Engine::Vector3 _vector3);
    using OnVectorScreenEvents = void();

    // One per drag notice: (dx, dy, 0) in screen pixels since the last notice.
    Engine::Event<OnVectorScreenCahnge> OnVectorChanged;
    // The finger was lifted.
    Engine::Event<OnVectorScreenEvents> PointerWasRelease;

    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnDrag(const Engine::PointerEvent& event) override;
    void OnEndDrag(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;

private:
    // Screen pixels of the last notice of any finger: a second finger's press
    // moves the reference for both.
    Engine::Vector2 m_last{0.0f};
};

} // namespace Systems::FirstPerson::Scripts
