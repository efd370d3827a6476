// The joystick graphic: turns the finger's place over its background into a
// movement vector and slides the knob after it.
#include "game/first_person/VirtualJoystick.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <glm/geometric.hpp>

void VirtualJoystick::TakeImages() {
    bgImg = GetComponent<Engine::Image>();
    joystickImg = GetTransform().GetChild(0).Object().GetComponent<Engine::Image>();
}

void VirtualJoystick::OnFirstFrame() { TakeImages(); }

void VirtualJoystick::OnDrag(const Engine::PointerEvent& event) {
    Engine::RectTransform& background = *bgImg->Object().GetComponent<Engine::RectTransform>();
    Engine::Vector2 p;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(background, event.position,
                                                                          event.pressEventCamera, p))
        return;

    const Engine::Vector2 size = background.sizeDelta; // reference units
    // A background sized 0 on an axis (anchors stretched over their parent
    // leave its own size at 0) would divide by zero, and the infinite or NaN
    // vector would carry the player off the level: treated like a finger
    // that misses the background, and said once.
    if (size.x == 0.0f || size.y == 0.0f) {
        if (!m_reportedNoSize)
            Engine::Log::Error(Describe() + ": the joystick background has no size of its own (" +
                               std::to_string(size.x) + " x " + std::to_string(size.y) +
                               "), so drags cannot be measured; give its rectangle a width and height");
        m_reportedNoSize = true;
        return;
    }
    p.x = p.x / size.x;
    p.y = p.y / size.y;
    inputVector = Engine::Vector3(p.x, 0.0f, p.y);
    if (glm::length(inputVector) > 1.0f) inputVector = glm::normalize(inputVector);

    const float travel = static_cast<float>(radiusFactor);
    joystickImg->Object().GetComponent<Engine::RectTransform>()->anchoredPosition =
        Engine::Vector2(inputVector.x * (size.x / travel), inputVector.z * (size.y / travel));
}

void VirtualJoystick::OnPointerDown(const Engine::PointerEvent& event) { OnDrag(event); }

void VirtualJoystick::OnPointerUp(const Engine::PointerEvent& /*event*/) {
    inputVector = Engine::Vector3(0.0f);
    joystickImg->Object().GetComponent<Engine::RectTransform>()->anchoredPosition = Engine::Vector2(0.0f);
}

NODRETH_COMPONENT(VirtualJoystick) {
    type.Field("radiusFactor", &VirtualJoystick::radiusFactor);
    type.Field("inputVector", &VirtualJoystick::inputVector);
}
