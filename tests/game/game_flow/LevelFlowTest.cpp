// The escape against the final song, the level's seconds and the main
// menu's opening, each on a real world with a real sound source and store.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "game/game_flow/ExitManager.h"
#include "game/game_flow/MainMenuManager.h"
#include "game/game_flow/SecondsCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Systems::ExitManager::ExitManager;

namespace GameFlowTest {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct EscapeRun {
    std::optional<double> startScape, gameOver; // seconds after StartEscape
    int gameOvers = 0, startScapes = 0;
    bool songPlaying = false;
    bool loggedGameOver = false;
};

// A song of `songSeconds` (none for 0), the escape started, `HasScape`
// after `scapeAfter` seconds (never when negative), run for `runFor` seconds;
// started a second time after `againAfter` seconds when that is positive.
EscapeRun RunEscape(float songSeconds, float delay, float scapeAfter, float runFor, float againAfter = -1.0f) {
    Engine::LogCapture log;
    Engine::World world;
    auto& object = world.CreateObject("Exit");
    auto& source = object.AddComponent<Engine::AudioSource>();
    std::shared_ptr<Engine::AudioClip> song;
    if (songSeconds > 0.0f) {
        song = Engine::AudioClip::FromSamples("final_song", 1000, 1, std::vector<float>(static_cast<size_t>(songSeconds * 1000.0f)));
        source.clip = *song;
    }
    auto& exit = object.AddComponent<ExitManager>();
    exit.m_delay = delay;
    exit.m_finalClip = source;
    EscapeRun run;
    const double start = world.GetClock().time;
    exit.m_onStartScape.AddListener([&] { ++run.startScapes; if (!run.startScape) run.startScape = world.GetClock().time - start; });
    exit.m_onGameOver.AddListener([&] { ++run.gameOvers; if (!run.gameOver) run.gameOver = world.GetClock().time - start; });
    exit.StartEscape();
    bool scaped = false, again = false;
    while (world.GetClock().time - start < runFor) {
        if (!scaped && scapeAfter >= 0.0f && world.GetClock().time - start >= scapeAfter) {
            exit.HasScape();
            scaped = true;
        }
        if (!again && againAfter > 0.0f && world.GetClock().time - start >= againAfter) {
            exit.StartEscape();
            again = true;
        }
        world.Step(kFrame);
    }
    run.songPlaying = source.IsPlaying();
    run.loggedGameOver = log.Contains(Engine::LogLevel::Info, "Song end: game over!");
    return run;
}

TEST(ExitManager, TheEscapeIsTimedAgainstTheSong) {
    // Escaping before the delay: no escape start, no game over, the song plays on.
    const EscapeRun early = RunEscape(10.0f, 3.0f, 1.0f, 6.0f);
    EXPECT_EQ(early.startScapes, 0);
    EXPECT_EQ(early.gameOvers, 0);
    EXPECT_TRUE(early.songPlaying);

    // Escaping after the start but before the song ends: only the start.
    const EscapeRun inTime = RunEscape(6.0f, 2.0f, 4.0f, 9.0f);
    EXPECT_EQ(inTime.startScapes, 1);
    EXPECT_NEAR(*inTime.startScape, 2.0, kFrame + 1e-3);
    EXPECT_EQ(inTime.gameOvers, 0);

    // The song ends first: game over within a second of its end, once, logged.
    const EscapeRun late = RunEscape(4.5f, 2.0f, -1.0f, 9.0f);
    EXPECT_EQ(late.startScapes, 1);
    ASSERT_EQ(late.gameOvers, 1);
    EXPECT_GE(*late.gameOver, 4.5);
    EXPECT_LE(*late.gameOver, 5.5 + kFrame);
    EXPECT_TRUE(late.loggedGameOver);

    // No song at all: game over in the very frame of StartEscape; the
    // escape start already scheduled still comes when its time does.
    const EscapeRun silent = RunEscape(0.0f, 2.0f, -1.0f, 3.0f);
    ASSERT_EQ(silent.gameOvers, 1);
    EXPECT_EQ(*silent.gameOver, 0.0);
    EXPECT_EQ(silent.startScapes, 1);

    // Started again 3 s in: the song starts over and each start is its own
    // watch, so two escape starts and, when the song ends, two game overs.
    const EscapeRun twice = RunEscape(4.5f, 2.0f, -1.0f, 10.0f, 3.0f);
    EXPECT_EQ(twice.startScapes, 2);
    ASSERT_EQ(twice.gameOvers, 2);
    EXPECT_GE(*twice.gameOver, 3.0 + 4.5); // the restarted song ran its full length
    EXPECT_LE(*twice.gameOver, 3.0 + 5.5 + kFrame);
}

TEST(SecondsCounter, CountsScaledTimeAndReadsWholeSecondsHalvesToEven) {
    Engine::World world;
    auto& counter = world.CreateObject("Level").AddComponent<SecondsCounter>();
    world.StepFrames(30, kFrame);
    EXPECT_NEAR(counter.currentSeconds, 30 * kFrame, 1e-4f);
    const std::pair<float, int32_t> cases[] = {{2.5f, 2}, {3.5f, 4}, {2.49f, 2}, {2.51f, 3}, {0.0f, 0}};
    for (const auto& [seconds, whole] : cases) {
        counter.currentSeconds = seconds;
        EXPECT_EQ(counter.SecondsLevelPlayed(), whole) << seconds;
    }
}

TEST(MainMenuManager, TheFirstOpeningWelcomesOnlyAndEveryLaterOneAsksForHelpToo) {
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        Engine::World world;
        auto& menu = world.CreateObject("Menu").AddComponent<Systems::MainMenu::MainMenuManager>();
        std::vector<std::string> raised;
        menu.m_onLeaderContact.AddListener([&] { raised.push_back("welcome"); });
        menu.m_showImproveGameFromSecondTimeMainMenu.AddListener([&] { raised.push_back("improve"); });
        world.Step(kFrame);
        const std::vector<std::string> expected =
            opening == 1 ? std::vector<std::string>{"welcome"} : std::vector<std::string>{"welcome", "improve"};
        EXPECT_EQ(raised, expected);
        EXPECT_EQ(Engine::Prefs::GetInt("IntoMainMenu"), 1);
    }
}

} // namespace
} // namespace GameFlowTest
