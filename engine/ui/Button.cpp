/*
 * Pointer clicks and calls from code both end in Press, which raises onClick only while the button
 * is interactable and its component is active and enabled.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reflect.h"

namespace Engine {

Button::Button() { onClick.SetTraceName(this, "onClick"); }

void Button::Press() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent& /*event*/) { Press(); }

} // namespace Engine

NODRETH_COMPONENT(Engine::Button) {
    type.Field("onClick", &Engine::Button::onClick);
    type.Field("interactable", &Engine::Button::interactable);
    type.Method("Press", &Engine::Button::Press);
}
