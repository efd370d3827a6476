/*
 * A click and both public setters end in one private setter, which stores the state, updates the
 * mark and only then notifies, so listeners find the toggle already switched.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflect.h"

namespace Engine {

Toggle::Toggle() { onValueChanged.SetTraceName(this, "onValueChanged"); }

void Toggle::Set(bool on, bool notify) {
    // An unchanged value stops here, so a listener that sets the same state again causes no second
    // notification.
    if (on == m_isOn) return;
    m_isOn = on;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::UpdateVisuals() {
    if (Image* mark = graphic.TryGet()) mark->SetEnabled(m_isOn);
}

// Matches the mark to the starting state without notifying.
void Toggle::OnCreated() { UpdateVisuals(); }

void Toggle::OnPointerClick(const PointerEvent& /*event*/) {
    if (!interactable || !IsActiveAndEnabled()) return;
    SetIsOn(!m_isOn);
}

} // namespace Engine

NODRETH_COMPONENT(Engine::Toggle) {
    type.Field("isOn", &Engine::Toggle::m_isOn);
    type.Field("onValueChanged", &Engine::Toggle::onValueChanged);
    type.Field("interactable", &Engine::Toggle::interactable);
    type.Field("graphic", &Engine::Toggle::graphic);
    type.Method("SetIsOn", &Engine::Toggle::SetIsOn);
    type.Method("SetIsOnWithoutNotify", &Engine::Toggle::SetIsOnWithoutNotify);
}
