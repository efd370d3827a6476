// Fires one event the first time its object is seen and another the first
// time it leaves every camera's view (by default only once it has been seen):
// a door that slams behind the player's back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Others {

class InvokeOnOutOfSight final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    bool WasSaw() const { return m_wasSaw; }

private:
    Engine::SceneEvent m_onBecameInvisible;
    Engine::SceneEvent m_onBecameVisible;
    bool m_haveToSeeToInvoke = true;

    bool m_wasInvisibleInvoked = false;
    bool m_wasVisibleInvoked = false;
    bool m_wasSaw = false;
};

} // namespace Systems::Others
