// The camera drag area: turns finger moves into drag distances in pixels,
// and a gamepad's right stick into the same notices, one a frame.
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
    void OnFrame() override;

    // A stick held fully over turns the view as a drag of this many pixels a
    // frame would: with the settings' sensitivity of 20, 120 degrees a second.
    static constexpr float StickPixelsPerFrame = 6.0f;

private:
    // Screen pixels of the last notice of any finger: a second finger's press
    // moves the reference for both.
    Engine::Vector2 m_last{0.0f};
};

} // namespace Systems::FirstPerson::Scripts
