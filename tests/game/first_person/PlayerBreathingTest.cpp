#include "game/first_person/PlayerBreathing.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/first_person/PlayerUiManager.h"
#include "game/game_flow/PreferencesManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::Ref;
using Systems::FirstPerson::Scripts::Sound::PlayerBreathing;
using Systems::FirstPerson::Scripts::Ui::PlayerUiManager;

constexpr float kFrame = 0.1f;

// The player's breathing source with one clip per kind, and the settings
// panel's manager for the breathing setting.
class PlayerBreathingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& prefs = world.CreateObject("Preferences").AddComponent<Preferences::PreferencesManager>();
        prefs.m_configurationPanel = world.CreateObject("Panel");
        prefs.m_cameraSensXSlider = world.CreateObject("SensX").AddComponent<Engine::Slider>();
        prefs.m_cameraSensYSlider = world.CreateObject("SensY").AddComponent<Engine::Slider>();
        prefs.m_breathingToggle = world.CreateObject("Breathing").AddComponent<Engine::Toggle>();
    }
    void TearDown() override { Engine::Random::ForceNext({}); }

    // Built in one frame: the idle tick runs at once, in that first frame.
    PlayerBreathing& Player(float breathSeconds = 2.0f) {
        auto& o = world.CreateObject("Player");
        source = &o.AddComponent<Engine::AudioSource>();
        breathing = &o.AddComponent<PlayerBreathing>();
        breathing->m_source = *source;
        breathing->m_breathings = {Clip("breath", breathSeconds)};
        breathing->m_tos = {Clip("cough", 1.0f)};
        breathing->m_endRun = {Clip("after_run", 1.0f)};
        breathing->m_scared = {Clip("scared", 1.0f)};
        world.Step(kFrame);
        return *breathing;
    }
    Ref<AudioClip> Clip(const char* name, float seconds) {
        keep.push_back(AudioClip::FromSamples(name, 1000, 1, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f)));
        return Ref<AudioClip>(keep.back().get());
    }
    // What the source is playing now ("-" for nothing).
    std::string Playing() const { return source->IsPlaying() ? source->clip->Name() : "-"; }
    void Quiet() {
        source->Stop();
        world.Step(kFrame);
    }

    Engine::World world;
    std::vector<std::shared_ptr<AudioClip>> keep;
    Engine::AudioSource* source = nullptr;
    PlayerBreathing* breathing = nullptr;
};

struct TickCase {
    std::vector<int32_t> draws;
    const char* heard;
};

class IdleTickTest : public PlayerBreathingTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(IdleTickTest, FortyPercentBreathTwentyFourCoughThirtySixSilence) {
    Engine::Random::ForceNext(GetParam().draws);
    Player();
    EXPECT_EQ(Playing(), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Draws, IdleTickTest,
                         ::testing::Values(TickCase{{39}, "breath"}, TickCase{{0}, "breath"}, TickCase{{40, 39}, "cough"},
                                           TickCase{{99, 0}, "cough"}, TickCase{{40, 40}, "-"}, TickCase{{40, 99}, "-"}));

TEST_F(PlayerBreathingTest, TheIdleTickComesEveryThirtySecondsAndAPlayingBreathBlocksIt) {
    Engine::Random::ForceNext({39});
    Player(/*breathSeconds=*/35.0f);
    EXPECT_EQ(Playing(), "breath");
    // At 30 s the long breath still plays: that tick draws nothing and is silent.
    Engine::Random::ForceNext({40, 39});
    world.StepSeconds(31.0f, kFrame);
    EXPECT_EQ(Playing(), "breath");
    world.StepSeconds(5.0f, kFrame); // the breath ends at 35 s
    EXPECT_EQ(Playing(), "-");
    world.StepSeconds(24.5f, kFrame); // the 60 s tick uses the draws kept for it
    EXPECT_EQ(Playing(), "cough");
}

// Forced draws queue up and clip picks draw too: a draw left unused means
// the code under test skipped it, and the next step would show it.
TEST_F(PlayerBreathingTest, BreathingOffSilencesTicksAndAfterRunButNotFright) {
    Engine::Prefs::SetInt("PlayerBreathings", 0);
    Player();
    EXPECT_EQ(Playing(), "-");
    PlayerUiManager::OnPlayerRun.Raise();
    PlayerUiManager::OnPlayerWalk.Raise();
    EXPECT_EQ(Playing(), "-");
    breathing->ScaredBreathing();
    EXPECT_EQ(Playing(), "scared");
    // Read at the moment of use: turning it on again brings the next tick back.
    Engine::Prefs::SetInt("PlayerBreathings", 1);
    Quiet();
    Engine::Random::ForceNext({0});
    world.StepSeconds(30.0f, kFrame);
    EXPECT_EQ(Playing(), "breath");
}

TEST_F(PlayerBreathingTest, AfterRunBreathOnlyOnceThePlayerHasRun) {
    Engine::Random::ForceNext({40, 40}); // a silent first tick
    Player();
    Engine::Random::ForceNext({0});
    PlayerUiManager::OnPlayerWalk.Raise(); // never ran yet: no draw
    EXPECT_EQ(Playing(), "-");
    EXPECT_FALSE(breathing->AlreadyStartToRun());
    PlayerUiManager::OnPlayerRun.Raise();
    EXPECT_TRUE(breathing->AlreadyStartToRun());
    PlayerUiManager::OnPlayerWalk.Raise(); // takes the 0 kept above
    EXPECT_EQ(Playing(), "after_run");

    Quiet();
    Engine::Random::ForceNext({10});
    PlayerUiManager::OnPlayerWalk.Raise();
    EXPECT_EQ(Playing(), "-");
    Engine::Random::ForceNext({9});
    PlayerUiManager::OnPlayerWalk.Raise(); // no run in between: it still may come
    EXPECT_EQ(Playing(), "after_run");

    // While a sound plays, choosing to walk neither draws nor restarts it.
    world.Step(kFrame);
    Engine::Random::ForceNext({0});
    PlayerUiManager::OnPlayerWalk.Raise();
    EXPECT_GT(source->Time(), 0.05f);
    Quiet();
    PlayerUiManager::OnPlayerWalk.Raise();
    EXPECT_EQ(Playing(), "after_run");
}

TEST_F(PlayerBreathingTest, AFrightCutsOffAPlayingBreath) {
    Engine::Random::ForceNext({0});
    Player();
    EXPECT_EQ(Playing(), "breath");
    breathing->ScaredBreathing();
    EXPECT_EQ(Playing(), "scared");
    EXPECT_EQ(source->Time(), 0.0f);
}

TEST_F(PlayerBreathingTest, ADisabledBreathingNoLongerFollowsTheRunButtons) {
    Engine::Random::ForceNext({40, 40});
    Player();
    breathing->SetEnabled(false);
    PlayerUiManager::OnPlayerRun.Raise();
    EXPECT_FALSE(breathing->AlreadyStartToRun());
    breathing->SetEnabled(true);
    PlayerUiManager::OnPlayerRun.Raise();
    EXPECT_TRUE(breathing->AlreadyStartToRun());
    EXPECT_EQ(PlayerUiManager::OnPlayerRun.Count(), 1u);
}

} // namespace
