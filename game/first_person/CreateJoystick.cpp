// The joystick touch area: shows the joystick under the finger and sends the
// movement vector every frame.
#include "game/first_person/CreateJoystick.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvent.h"
#include "game/first_person/VirtualJoystick.h"

namespace Systems::Joystick {

void CreateJoystick::CallFakeJoystickVector(Engine::Vector3 vector) {
    OnVectorChanged.Raise(vector);
    OnJoystickMoveEvent.Raise();
}

void CreateJoystick::OnCreated() { Joystick->SetActive(false); }

void CreateJoystick::OnFrame() {
    if (useFakeJoystickVector) return;
    float h = 0.0f;
    float v = 0.0f;
    if (useAxis) {
        h = Engine::Input::GetAxis("Horizontal");
        v = Engine::Input::GetAxis("Vertical");
    } else {
        h = m_virtualJoystick->inputVector.x;
        v = m_virtualJoystick->inputVector.z;
    }
    // An idle joystick gives way to a gamepad's left stick: one vector, so
    // every rule of the joystick's holds for the stick too.
    if (h == 0.0f && v == 0.0f) {
        const Engine::Vector2 stick = Engine::Input::GamepadStick(false);
        h = stick.x;
        v = stick.y;
    }
    // Also when zero: the player controller's pull towards the floor runs on it.
    OnVectorChanged.Raise(Engine::Vector3(h, v, 0.0f));
    OnJoystickMoveEvent.Raise();
}

void CreateJoystick::OnPointerDown(const Engine::PointerEvent& event) {
    // The background's pivot lands under the finger, then the joystick is
    // shown; a touch that never moves leaves the vector as the last release
    // left it (zero).
    Joystick->GetTransform().GetChild(0).SetPosition(Engine::Vector3(event.position, 0.0f));
    Joystick->SetActive(true);
}

void CreateJoystick::OnDrag(const Engine::PointerEvent& event) { m_virtualJoystick->OnDrag(event); }

void CreateJoystick::OnPointerUp(const Engine::PointerEvent& /*event*/) {
    // The knob stays where it was drawn until the next drag moves it.
    m_virtualJoystick->inputVector = Engine::Vector3(0.0f);
    Joystick->SetActive(false);
}

} // namespace Systems::Joystick

NODRETH_COMPONENT(Systems::Joystick::CreateJoystick) {
    using Systems::Joystick::CreateJoystick;
    type.Field("Joystick", &CreateJoystick::Joystick);
    type.Field("useAxis", &CreateJoystick::useAxis);
    type.Field("m_virtualJoystick", &CreateJoystick::m_virtualJoystick);
    type.Field("useFakeJoystickVector", &CreateJoystick::useFakeJoystickVector);
    type.Method("CallFakeJoystickVector", &CreateJoystick::CallFakeJoystickVector);
    type.Required("Joystick");
    type.Rule([](const CreateJoystick& self, Engine::RuleReport& report) {
        // The press moves the joystick's first child (the background) under the finger.
        if (const Engine::SceneObject* joystick = self.Joystick.TryGet(); joystick && joystick->GetTransform().ChildCount() == 0)
            report.Field("Joystick", "'" + joystick->Path() + "' needs a child object (the joystick background), and has none");
        if (!self.useAxis && !self.m_virtualJoystick.TryGet())
            report.Field("m_virtualJoystick", "must name a VirtualJoystick unless useAxis is on (it is not set)");
    });
}
