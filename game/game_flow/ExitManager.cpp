#include "game/game_flow/ExitManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"

namespace Systems::ExitManager {

void ExitManager::StartEscape() { StartRoutine(WaitToSongEnd()); }

void ExitManager::HasScape() {
    StopAllRoutines();
    CancelCalls();
}

void ExitManager::InvokeStartScapeWithDelay() { m_onStartScape.Invoke(); }

// The first look at the song comes in the frame it starts, so a source with
// no clip is game over at once; after that the end is noticed within a second.
Engine::Routine ExitManager::WaitToSongEnd() {
    m_finalClip->Play();
    CallLater<&ExitManager::InvokeStartScapeWithDelay>(m_delay);
    while (m_finalClip->IsPlaying()) co_await Engine::WaitSeconds(1.0f);
    m_onGameOver.Invoke();
    Engine::Log::Info(GameOverLine);
}

} // namespace Systems::ExitManager

NODRETH_COMPONENT(Systems::ExitManager::ExitManager) {
    using E = Systems::ExitManager::ExitManager;
    type.Field("m_delay", &E::m_delay).Seconds().AtLeast(0);
    type.Field("m_finalClip", &E::m_finalClip);
    type.Field("m_onStartScape", &E::m_onStartScape);
    type.Field("m_onGameOver", &E::m_onGameOver);
    type.Method("StartEscape", &E::StartEscape);
    type.Method("HasScape", &E::HasScape);
    type.Method("InvokeStartScapeWithDelay", &E::InvokeStartScapeWithDelay);
}
