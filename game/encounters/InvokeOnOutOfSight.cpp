// One event on first sight, one on first leaving the view.
#include "game/encounters/InvokeOnOutOfSight.h"

#include "engine/core/Reflect.h"

namespace Systems::Others {

void InvokeOnOutOfSight::OnBecameVisible() {
    // Recorded ahead of the early return, since OnBecameInvisible depends on it.
    m_wasSaw = true;
    if (m_wasVisibleInvoked) return;
    // Marked before the event fires, so a wired call that leads back here cannot fire it twice.
    m_wasVisibleInvoked = true;
    m_onBecameVisible.Invoke();
}

void InvokeOnOutOfSight::OnBecameInvisible() {
    // Leaving the view before a required first sighting is ignored without using up the single
    // shot.
    if (m_wasInvisibleInvoked || (m_haveToSeeToInvoke && !m_wasSaw)) return;
    m_wasInvisibleInvoked = true;
    m_onBecameInvisible.Invoke();
}

} // namespace Systems::Others

NODRETH_COMPONENT(Systems::Others::InvokeOnOutOfSight) {
    using I = Systems::Others::InvokeOnOutOfSight;
    type.Field("m_onBecameInvisible", &I::m_onBecameInvisible);
    type.Field("m_onBecameVisible", &I::m_onBecameVisible);
    type.Field("m_haveToSeeToInvoke", &I::m_haveToSeeToInvoke);
    type.State("WasSaw", &Systems::Others::InvokeOnOutOfSight::WasSaw);
}
