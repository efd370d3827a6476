/*
 * Plays breathing sounds from three triggers that share one audio source: a repeating idle tick,
 * the HUD's walk event and a scripted fright. The first two give way to a sound already playing
 * and to the breathing setting, then draw a chance; the fright skips all of these. The run event
 * plays nothing itself and only opens the way for the walk event.
 */
#include "game/first_person/PlayerBreathing.h"

#include "engine/core/Reflect.h"

#include "engine/core/Random.h"
#include "game/first_person/PlayerUiManager.h"
#include "game/game_flow/PreferencesManager.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::FirstPerson::Scripts::Sound {

const int32_t PlayerBreathing::m_effort_Run_Probability = 10;
const int32_t PlayerBreathing::m_effor_Breathing_prob = 40;
const int32_t PlayerBreathing::m_effor_tos_prob = 40;

namespace {
using Systems::ExtensionMethods::ExtensionMethods;
// The upper bound is exclusive, so a test of "< 40" passes for 0 to 39, exactly 40 draws in 100.
int32_t Percent() { return Engine::Random::Range(0, 100); }
} // namespace

void PlayerBreathing::OnEnabled() {
    m_subscriptions.Add(Ui::PlayerUiManager::OnPlayerRun, this, &PlayerBreathing::StartRunning);
    m_subscriptions.Add(Ui::PlayerUiManager::OnPlayerWalk, this, &PlayerBreathing::EndRunning);
}

// The first tick comes without delay, then one every 30 seconds. A tick that finds the source busy
// is lost, not postponed.
void PlayerBreathing::OnFirstFrame() { CallRepeating<&PlayerBreathing::PlayRandomBreathing>(0.0f, IdleTickPeriod); }

bool PlayerBreathing::BreathingOn() const { return Preferences::PreferencesManager::Instance()->PlayerBreathings(); }

void PlayerBreathing::PlayRandomBreathing() {
    if (!BreathingOn() || m_source->IsPlaying()) return;
    if (Percent() < m_effor_Breathing_prob) {
        ExtensionMethods::ChangeAndPlayClip(m_source, ExtensionMethods::GetRandomClip(m_breathings, Describe() + " m_breathings"));
        return;
    }
    // A second, separate draw, reached only when the breath's draw failed: a cough comes on 0.6 x
    // 0.4 = 24% of free ticks, a breath on 40%, and 36% stay silent.
    if (Percent() < m_effor_tos_prob)
        ExtensionMethods::ChangeAndPlayClip(m_source, ExtensionMethods::GetRandomClip(m_tos, Describe() + " m_tos"));
}

void PlayerBreathing::StartRunning() { m_alreadyStartToRun = true; }

// Every walk after the first run may bring the breath, run in between or not.
void PlayerBreathing::EndRunning() {
    if (!BreathingOn() || !m_alreadyStartToRun || m_source->IsPlaying()) return;
    if (Percent() < m_effort_Run_Probability)
        ExtensionMethods::ChangeAndPlayClip(m_source, ExtensionMethods::GetRandomClip(m_endRun, Describe() + " m_endRun"));
}

void PlayerBreathing::ScaredBreathing() {
    ExtensionMethods::ChangeAndPlayClip(m_source, ExtensionMethods::GetRandomClip(m_scared, Describe() + " m_scared"));
}

} // namespace Systems::FirstPerson::Scripts::Sound

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::Sound::PlayerBreathing) {
    using B = Systems::FirstPerson::Scripts::Sound::PlayerBreathing;
    type.Field("m_source", &B::m_source);
    type.Field("m_breathings", &B::m_breathings);
    type.Field("m_endRun", &B::m_endRun);
    type.Field("m_scared", &B::m_scared);
    type.Field("m_tos", &B::m_tos);
    type.Method("ScaredBreathing", &B::ScaredBreathing);
    type.Method("PlayRandomBreathing", &B::PlayRandomBreathing);
    type.State("AlreadyStartToRun", &Systems::FirstPerson::Scripts::Sound::PlayerBreathing::AlreadyStartToRun);
}
