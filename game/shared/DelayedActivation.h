// Lets scene wiring and scenarios show or hide an object after a delay: the
// class-wide SetActiveDelayed, with this component as the host its wait runs on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Ref.h"

namespace Systems::ExtensionMethods {

class DelayedActivation : public Engine::Component {
    NODRETH_REFLECTED
public:
    // Shows (`_targetState` true) or hides `_obj` after `_time` seconds of
    // scaled time; deactivating this component's object first cancels it.
    void SetActiveDelayed(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState);
    // The same for m_object after m_time, for wiring (one call, no arguments).
    void ShowLater();
    void HideLater();

private:
    Engine::Ref<Engine::SceneObject> m_object; // what ShowLater and HideLater change
    float m_time = 1.0f;                       // seconds, 0 to 3600
};

} // namespace Systems::ExtensionMethods
