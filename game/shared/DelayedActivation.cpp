// Lets scene wiring and scenarios show or hide an object after a delay.
#include "game/shared/DelayedActivation.h"

#include "engine/core/Reflect.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::ExtensionMethods {

void DelayedActivation::SetActiveDelayed(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState) {
    // The namespace is spelled out to reach the free function. Unqualified, the name would find
    // this three-argument member and the call wouldn't compile.
    ExtensionMethods::SetActiveDelayed(std::move(_obj), _time, _targetState, *this);
}

// Takes its object and delay from the fields, so wiring that passes no arguments can use it.
void DelayedActivation::ShowLater() { SetActiveDelayed(m_object, m_time, true); }
void DelayedActivation::HideLater() { SetActiveDelayed(m_object, m_time, false); }

} // namespace Systems::ExtensionMethods

NODRETH_COMPONENT(Systems::ExtensionMethods::DelayedActivation) {
    using Systems::ExtensionMethods::DelayedActivation;
    type.Field("m_object", &DelayedActivation::m_object);
    // Limits only the field used by ShowLater and HideLater; a time passed straight to
    // SetActiveDelayed isn't checked here.
    type.Field("m_time", &DelayedActivation::m_time).Seconds().Between(0, 3600);
    type.Method("SetActiveDelayed", &DelayedActivation::SetActiveDelayed);
    type.Method("ShowLater", &DelayedActivation::ShowLater);
    type.Method("HideLater", &DelayedActivation::HideLater);
}
