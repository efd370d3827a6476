// The joystick graphic: turns the finger's place over its background into a
// movement vector and slides the knob after it.
#include "game/first_person/VirtualJoystick.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <glm/geometric.hpp>

// The knob is found by its place, the first child, so putting another child before it makes that
// one the moving part.
void VirtualJoystick::TakeImages() {
    bgImg = GetComponent<Engine::Image>();
    joystickImg = GetTransform().GetChild(0).Object().GetComponent<Engine::Image>();
}

void VirtualJoystick::OnFirstFrame() { TakeImages(); }

// Works in the background's own coordinates, so the result does not depend on where the joystick
// sits on the screen. When the screen point cannot be converted, the last vector and knob position
// stay as they were.
void VirtualJoystick::OnDrag(const Engine::PointerEvent& event) {
    Engine::RectTransform& background = *bgImg->Object().GetComponent<Engine::RectTransform>();
    Engine::Vector2 p;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(background, event.position,
                                                                          event.pressEventCamera, p))
        return;

    const Engine::Vector2 size = background.sizeDelta; // reference units, never 0 (a load-time rule)
    // The point becomes a fraction of the background's size: on a 200 by 200 background, (100, 50)
    // gives (0.5, 0.25).
    p.x = p.x / size.x;
    p.y = p.y / size.y;
    inputVector = Engine::Vector3(p.x, 0.0f, p.y);
    // Only longer vectors are shortened, so a small push keeps its strength and a zero vector is
    // never normalised. For example (1.2, 0, 1.6), of length 2, becomes (0.6, 0, 0.8).
    if (glm::length(inputVector) > 1.0f) inputVector = glm::normalize(inputVector);

    // The knob follows the limited vector, not the finger, so on each axis it stays within size /
    // radiusFactor of its rest position. With width 200 and factor 2, an x of 0.5 puts it at 50
    // and an x of 1 at 100.
    const float travel = static_cast<float>(radiusFactor);
    joystickImg->Object().GetComponent<Engine::RectTransform>()->anchoredPosition =
        Engine::Vector2(inputVector.x * (size.x / travel), inputVector.z * (size.y / travel));
}

// A press counts as a drag of no length, so the vector is set before the finger moves.
void VirtualJoystick::OnPointerDown(const Engine::PointerEvent& event) { OnDrag(event); }

// Nothing else here returns the vector to zero; without this the last push would remain after the
// finger lifts.
void VirtualJoystick::OnPointerUp(const Engine::PointerEvent& /*event*/) {
    inputVector = Engine::Vector3(0.0f);
    joystickImg->Object().GetComponent<Engine::RectTransform>()->anchoredPosition = Engine::Vector2(0.0f);
}

NODRETH_COMPONENT(VirtualJoystick) {
    type.Field("radiusFactor", &VirtualJoystick::radiusFactor).Between(1, 1000);
    type.Field("inputVector", &VirtualJoystick::inputVector);
    // TakeImages asks for child 0 without a check and relies on this.
    type.Children(1, "the knob");
    type.Needs<Engine::RectTransform>();
    type.Needs<Engine::Image>();
    type.Rule([](const VirtualJoystick& self, Engine::RuleReport& report) {
        const Engine::SceneObject& object = self.Object();
        const auto* background = object.GetComponent<Engine::RectTransform>().TryGet();
        if (!background) return; // said by Needs
        // Drags are measured against the background's own size: 0 on an
        // axis (anchors stretched over their parent) would divide by zero
        // and carry the player off the level.
        if (background->sizeDelta.x == 0.0f || background->sizeDelta.y == 0.0f)
            report.Whole("the joystick background has no size of its own (sizeDelta " + std::to_string(background->sizeDelta.x) +
                         " x " + std::to_string(background->sizeDelta.y) + "): give its rectangle a width and height");
        const Engine::Transform& transform = object.GetTransform();
        if (transform.ChildCount() > 0) {
            const Engine::SceneObject& knob = transform.GetChild(0).Object();
            if (!knob.GetComponent<Engine::Image>().TryGet() || !knob.GetComponent<Engine::RectTransform>().TryGet())
                report.Whole("the knob (first child '" + knob.Name() + "') needs an Engine::RectTransform and an Engine::Image");
        }
    });
    type.State("Horizantal", &VirtualJoystick::Horizantal);
    type.State("Vertical", &VirtualJoystick::Vertical);
}
