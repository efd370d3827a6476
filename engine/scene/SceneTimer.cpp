/*
 * Registers the timer's fields and runs its count as one routine; enabling and Restart both stop
 * the running count before starting another, so two counts never overlap.
 */
#include "engine/scene/SceneTimer.h"

#include "engine/core/Reflect.h"

NODRETH_COMPONENT(Engine::SceneTimer) {
    type.Field("m_delay", &Engine::SceneTimer::m_delay).Seconds().AtLeast(0);
    type.Field("m_repeat", &Engine::SceneTimer::m_repeat);
    type.Field("m_onElapsed", &Engine::SceneTimer::m_onElapsed);
    type.Method("Restart", &Engine::SceneTimer::Restart);
}

namespace Engine {

void SceneTimer::OnEnabled() { Restart(); }

void SceneTimer::Restart() {
    StopAllRoutines();
    StartRoutine(Count());
}

Routine SceneTimer::Count() {
    do {
        co_await WaitSeconds(m_delay);
        // Checked after the wait, since the timer may have been disabled meanwhile.
        if (Enabled()) m_onElapsed.Invoke();
    } while (m_repeat && Enabled());
}

} // namespace Engine
