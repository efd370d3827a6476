// The joystick touch area: shows the joystick under the finger and sends the
// movement vector every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflected.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class VirtualJoystick;

namespace Systems::Joystick {

class CreateJoystick : public Engine::Component {
    NODRETH_REFLECTED
public:
    using OnVectorScreenCahnge = void(Engine::Vector3 _vector3);
    using OnJoystickMove = void();

    // x sideways, y forwards, z 0; one per frame from polling.
    Engine::Event<OnVectorScreenCahnge> OnVectorChanged;
    // Right after each vector.
    Engine::Event<OnJoystickMove> OnJoystickMoveEvent;

    // The joystick graphic's group, hidden while no finger is down. Its first
    // child is the background, which jumps to where the finger lands.
    Engine::Ref<Engine::SceneObject> Joystick;
    // Reads the named axes "Horizontal" and "Vertical" (keyboard, gamepad)
    // instead of the on-screen joystick.
    bool useAxis = false;
    // While true the joystick is not polled: a scripted walk feeds the vector.
    bool useFakeJoystickVector = false;

    // Sends `vector` as it is, then the move notice.
    void CallFakeJoystickVector(Engine::Vector3 vector);

    void OnCreated() override;
    void OnFrame() override;
    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnDrag(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;

private:
    Engine::Ref<VirtualJoystick> m_virtualJoystick;
};

} // namespace Systems::Joystick
