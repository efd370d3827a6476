// The escape at the end of the level, timed against the final song: the song
// starts, the escape begins m_delay seconds later, and a song that ends
// before the player is out means game over.
//
// States: idle -> song playing (StartEscape) -> escape begun (m_onStartScape)
// -> escaped (HasScape) or game over (the song ended first). HasScape stops
// the watch, not the song. Each StartEscape is a fresh, independent watch
// that restarts the song and schedules one more m_onStartScape.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::ExitManager {

class ExitManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    float m_delay = 0.0f; // seconds from the song's start to the escape's
    Engine::Ref<Engine::AudioSource> m_finalClip;
    Engine::SceneEvent m_onStartScape; // once per StartEscape, m_delay seconds after it
    Engine::SceneEvent m_onGameOver;   // the song ended before HasScape

    static constexpr const char* GameOverLine = "Song end: game over!";

    void StartEscape();
    // The player is out: the watch stops, the pending escape start is dropped.
    void HasScape();

private:
    Engine::Routine WaitToSongEnd();
    // Only ever the deferred call WaitToSongEnd schedules, found by name.
    void InvokeStartScapeWithDelay();
};

} // namespace Systems::ExitManager
