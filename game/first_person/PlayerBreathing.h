// The player's breathing on one source: idle breaths and coughs, a breath after running, a frightened breath.
//
// Follows the run and walk choice of the HUD and the breathing setting,
// read at the moment of each sound. Draws are whole percentages 0..99.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"

#include <cstdint>
#include <vector>

namespace Systems::FirstPerson::Scripts::Sound {

class PlayerBreathing final : public Engine::Component {
    NODRETH_REFLECTED
public:
    Engine::Ref<Engine::AudioSource> m_source; // plays every breathing sound
    std::vector<Engine::Ref<Engine::AudioClip>> m_breathings; // idle breaths
    std::vector<Engine::Ref<Engine::AudioClip>> m_endRun;     // breaths after running
    std::vector<Engine::Ref<Engine::AudioClip>> m_scared;     // frightened breaths
    std::vector<Engine::Ref<Engine::AudioClip>> m_tos;        // coughs

    static constexpr float IdleTickPeriod = 30.0f; // seconds of scaled time

    // Percent chances; fixed for the whole run.
    static const int32_t m_effort_Run_Probability; // after-run breath when walking is chosen
    static const int32_t m_effor_Breathing_prob;   // idle breath at an idle tick
    static const int32_t m_effor_tos_prob;         // cough at an idle tick without a breath

    // Plays a frightened breath at once, cutting off anything, whatever the setting.
    void ScaredBreathing();
    bool AlreadyStartToRun() const { return m_alreadyStartToRun; }

    void OnEnabled() override;
    void OnFirstFrame() override;

private:
    Engine::Subscriptions m_subscriptions{this}; // left on disable
    void StartRunning();
    void EndRunning();
    void PlayRandomBreathing();
    bool BreathingOn() const;

    bool m_alreadyStartToRun = false; // set by the first run, never cleared
};

} // namespace Systems::FirstPerson::Scripts::Sound
