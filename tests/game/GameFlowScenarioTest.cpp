// The game's flow played end to end through the real nodreth binary: the
// boot behind the fade, the menu's first and later visits, a death and its
// three ways out, and the escape against the final song.
#include "tests/support/ScenarioRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Testing::json;
using Testing::Outcome;
using Testing::ReadJson;
using Testing::RunScenario;

// The scene events raised, as "object.field", in order.
std::vector<std::string> Raised(const Outcome& r, const std::string& component) {
    std::vector<std::string> out;
    for (const auto& e : r.Of("sceneEvent"))
        if (e["component"] == component) out.push_back(e["field"].get<std::string>());
    return out;
}

// Gives the time of the first matching line and ignores later ones. A line without the key is
// passed over, while a key holding something other than a string would throw. With no match the
// test is marked failed but goes on with -1, so a comparison that happens to accept -1 cannot hide
// the miss.
double TimeOf(const Outcome& r, const std::string& event, const std::string& key, const std::string& value) {
    for (const auto& e : r.Of(event))
        if (e.value(key, "") == value) return e["t"].get<double>();
    ADD_FAILURE() << "no " << event << " with " << key << " = " << value;
    return -1.0;
}

TEST(GameFlow, TheScenesAndScenariosAreClean) {
    Testing::ExpectValid("assets/scenes/Start.json assets/scenes/MainMenu.json assets/scenes/Interior-1.json tests/scenarios/flow_*.json");
}

TEST(GameFlow, WithNoSceneNamedTheGameBootsIntoTheMenuBehindTheFade) {
    Testing::TempFolder device;
    // A scenario names its scene and this run must name none, hence the direct start. The 70
    // frames have to outlast the fade, or the second load would be missing from the trace.
    const std::string command = std::string(NODRETH_BINARY) + " --headless --frames 70 --data-dir '" + device.Path() +
                                "' --trace '" + device.File("trace.jsonl") + "' 2>/dev/null";
    // std::system returns once the process has ended, so the trace is complete when it is opened
    // below. A non-zero status stops the test before a missing file can be read as an empty trace.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Outcome r;
    std::ifstream in(device.File("trace.jsonl"));
    for (std::string line; std::getline(in, line);) r.trace.push_back(json::parse(line));
    std::vector<std::string> loads;
    for (const auto& e : r.Of("sceneLoaded")) loads.push_back(e["scene"]);
    EXPECT_EQ(loads, (std::vector<std::string>{"Start", "MainMenu"}));
    EXPECT_LT(TimeOf(r, "shown", "object", "SceneManager/Overlay"), TimeOf(r, "sceneLoaded", "scene", "MainMenu"));
}

TEST(GameFlow, TheBootCoversTheFirstSceneOverTwoSecondsAndFadesTheMenuIn) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_boot.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText;
    std::vector<double> alpha;   // per frame
    std::vector<bool> covered;
    for (const auto& p : r.Of("probe")) {
        // Two probe series share the trace: those with a field carry a colour, whose fourth value
        // is the alpha, and the overlay's own carry its active flag. Each gets one entry per
        // frame, so an index into either vector is a frame index. The single probe of the fade's
        // position fits neither branch.
        if (p.contains("field")) alpha.push_back(p["value"][3].get<double>());
        else if (p["object"] == "SceneManager/Overlay") covered.push_back(p["activeSelf"].get<bool>());
    }
    // The fade's pivot sits on the screen's centre: it is laid over the whole screen.
    const auto fade = r.Probes("SceneManager/Overlay/Fade");
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0]["position"], json::parse("[640.0, 360.0, 0.0]"));
    ASSERT_EQ(alpha.size(), 131u);
    ASSERT_EQ(covered.size(), 131u);
    EXPECT_FALSE(covered[0]);
    EXPECT_TRUE(covered[1]);
    EXPECT_EQ(alpha[1], 0.0); // the first frame of the fade is transparent
    // Frame 1 is the fade's zero, so frame f lies (f - 1) / 30 s into it: frame 60, at 59/30 =
    // 1.967 s, must still fall short of opaque, and frame 61, at 60/30 = 2 s, is the one that must
    // be full.
    for (size_t f = 2; f <= 60; ++f) EXPECT_LT(alpha[f], 0.999) << "opaque before 2 s, frame " << f;
    EXPECT_NEAR(alpha[61], 1.0, 1e-5); // as the time reaches 2 s

    const double menu = TimeOf(r, "sceneLoaded", "scene", "MainMenu");
    // 62 thirtieths of a second, one frame after the full alpha of frame 61. The tolerance is less
    // than a frame, so a load one frame early or late fails.
    EXPECT_NEAR(menu, 2.0667, 0.02);
    EXPECT_NEAR(TimeOf(r, "sceneUnloaded", "scene", "Start"), menu, 1e-6);
    const double uncovered = TimeOf(r, "hidden", "object", "SceneManager/Overlay");
    EXPECT_NEAR(uncovered - menu, 2.1, 0.05); // the fade in, plus a frame for the unload
    // 2.1 s is 63 frames, so the overlay comes off about frame 62 + 63 = 125. That frame is in
    // neither loop: the change may show on it or on the next, but no earlier and no later.
    for (size_t f = 62; f < 125; ++f) EXPECT_TRUE(covered[f]) << f;
    for (size_t f = 126; f < 131; ++f) EXPECT_FALSE(covered[f]) << f;
    EXPECT_LT(alpha[124], 0.02);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();
}

TEST(GameFlow, TheFirstMenuOnAFreshDeviceOnlyWelcomesAndEveryLaterOneAsksForHelpToo) {
    Testing::TempFolder device;
    const Outcome first = RunScenario("tests/scenarios/flow_menu.json", device.Path());
    ASSERT_EQ(first.code, 0) << first.stderrText;
    EXPECT_EQ(ReadJson(device.File("preferences.json")).value("IntoMainMenu", 0), 1);
    // The same scenario on the same device folder: the two runs differ only in what the first one
    // left stored there.
    const Outcome second = RunScenario("tests/scenarios/flow_menu.json", device.Path());
    ASSERT_EQ(second.code, 0) << second.stderrText;

    const std::string menu = "Systems::MainMenu::MainMenuManager";
    EXPECT_EQ(Raised(first, menu), (std::vector<std::string>{"m_onLeaderContact", "m_onLoadCharactersScene"}));
    EXPECT_EQ(Raised(second, menu), (std::vector<std::string>{"m_onLeaderContact", "m_showImproveGameFromSecondTimeMainMenu",
                                                              "m_onLoadCharactersScene"}));
    EXPECT_FALSE(first.Probes("Menu/Improve").at(0)["activeSelf"].get<bool>());
    EXPECT_TRUE(second.Probes("Menu/Improve").at(0)["activeSelf"].get<bool>());

    // The buttons: donors, settings, both links, and the character viewer.
    for (const Outcome* r : {&first, &second}) {
        EXPECT_TRUE(r->Probes("Menu/DonorsPanel").at(0)["activeSelf"].get<bool>());
        EXPECT_TRUE(r->Probes("Menu/Settings/Panel").at(0)["activeSelf"].get<bool>());
        const auto urls = r->Of("urlOpened");
        ASSERT_EQ(urls.size(), 2u);
        EXPECT_EQ(urls[0]["url"], "https://nodreth.example/");
        EXPECT_EQ(urls[1]["url"], "https://nodreth.example/feedback");
        EXPECT_FALSE(r->Probes("SceneManager/Overlay").at(0)["activeSelf"].get<bool>()) << "uncovered after the load";
        EXPECT_TRUE(r->Errors().empty()) << r->Errors().front();
        EXPECT_NEAR(TimeOf(*r, "sceneLoaded", "scene", "Characters"), 8.1, 0.2);
    }
}

TEST(GameFlow, TheMenuOpenedAgainInTheSameRunAsksForHelpTooAndQuitEndsTheGame) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_menu_return.json", device.Path());
    EXPECT_EQ(r.code, 0) << r.stderrText; // its expect steps hold
    // One process, two visits: the first raises m_onLeaderContact alone, the second raises it
    // again and then the request for help.
    EXPECT_EQ(Raised(r, "Systems::MainMenu::MainMenuManager"),
              (std::vector<std::string>{"m_onLeaderContact", "m_onLeaderContact", "m_showImproveGameFromSecondTimeMainMenu"}));
    ASSERT_FALSE(r.trace.empty());
    EXPECT_LT(r.trace.back()["t"].get<double>(), 9.5) << "Quit at 9.2 s ends the run";
}

TEST(GameFlow, TheLevelHudsSettingsShowTheStoredValuesTheMenuShows) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_settings.json", device.Path());
    EXPECT_EQ(r.code, 0) << r.stderrText; // its expect steps hold
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();
}

TEST(GameFlow, ADeathDropsControlContinueRestoresItInPlaceTryAgainAndMainMenuLoad) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_death.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText;
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();

    // The banner goes first: asked for in the frame of the tap, its end
    // is told in the next, long before the level loads behind the fade.
    const double play = TimeOf(r, "sceneEvent", "object", "Menu/Buttons/Play");
    // -1 means not yet seen: the loop keeps the first destroyed banner and ignores later ones. If
    // none turns up, the -1 fails the comparison below.
    double bannerGone = -1.0;
    for (const auto& e : r.Of("ad"))
        if (bannerGone < 0.0 && e["kind"] == "banner" && e["notification"] == "destroyed") bannerGone = e["t"].get<double>();
    EXPECT_NEAR(bannerGone, play + 1.0 / 30.0, 1e-3);

    std::vector<std::string> loads;
    for (const auto& e : r.Of("sceneLoaded")) loads.push_back(e["scene"]);
    // Play brings the first Interior-1, the new try the second, and the way back the last
    // MainMenu. The continue adds no entry, since it resumes the level already loaded.
    EXPECT_EQ(loads, (std::vector<std::string>{"Start", "MainMenu", "Interior-1", "Interior-1", "MainMenu"}));
    EXPECT_EQ(Raised(r, "Systems::GameManager::GameManager"),
              (std::vector<std::string>{"m_onDead", "m_onContinueSuccess", "m_onDead", "m_onTryAgain", "m_onDead",
                                        "m_onBackToMenu"}));

    const auto player = r.Probes("Player");
    ASSERT_EQ(player.size(), 4u);
    // The first two probes are taken while dead, the third after the continue and the fourth in
    // the reloaded level. The dead pair is compared exactly, so even a slight drift counts as
    // movement.
    const auto z = [&](size_t i) { return player[i]["position"][2].get<double>(); };
    EXPECT_EQ(z(1), z(0)) << "dead: the stick held forwards moves nothing";
    EXPECT_GT(z(2) - z(1), 1.0) << "continued: walks on from where it fell";
    EXPECT_EQ(z(3), 1.6) << "tried again: back at the start";
    EXPECT_TRUE(r.Probes("LevelHud/DeathScreen").at(0)["activeSelf"].get<bool>());
    EXPECT_FALSE(r.Probes("LevelHud/DeathScreen").at(1)["activeSelf"].get<bool>()) << "a fresh level";
    EXPECT_TRUE(r.Probes("Menu/Improve").at(0)["activeSelf"].get<bool>()) << "the menu's second visit";
}

TEST(GameFlow, ARewardedVideoWatchedToItsRewardContinuesTheGameASkippedOneDoesNot) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_reward.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText; // its expect steps hold
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();
    // The continue comes in the very frame the router hears of the reward.
    double rewarded = -1.0;
    // With several rewarded lines the last one counts, while TimeOf below takes the first
    // continue. The two times agree only if no continue was raised before that reward, for
    // instance by a skipped video.
    for (const auto& e : r.Of("ad"))
        if (e["notification"] == "rewarded") rewarded = e["t"].get<double>();
    EXPECT_NEAR(TimeOf(r, "sceneEvent", "field", "m_onContinueSuccess"), rewarded, 1e-6);
}

TEST(GameFlow, TheEscapeIsTimedAgainstTheFinalSongAndTheFinishedGameIsKept) {
    // All three runs share this device, so each starts with the preferences the one before it
    // left. The second HasFinishGame check depends on that order.
    Testing::TempFolder device;
    const std::string exit = "Systems::ExitManager::ExitManager";

    const Outcome inTime = RunScenario("tests/scenarios/flow_escape_in_time.json", device.Path());
    ASSERT_EQ(inTime.code, 0) << inTime.stderrText;
    EXPECT_EQ(Raised(inTime, exit), std::vector<std::string>{"m_onStartScape"});
    EXPECT_NEAR(TimeOf(inTime, "sceneEvent", "field", "m_onStartScape"), 9.0, 0.04);
    EXPECT_EQ(ReadJson(device.File("preferences.json")).value("HasFinishGame", 0), 1);

    // A second run that never finishes leaves the mark where it was; escaping
    // before the delay means the escape never begins.
    const Outcome early = RunScenario("tests/scenarios/flow_escape_early.json", device.Path());
    ASSERT_EQ(early.code, 0) << early.stderrText;
    EXPECT_TRUE(Raised(early, exit).empty());
    EXPECT_FALSE(early.Probes("LevelHud/EscapeBanner").at(0)["activeSelf"].get<bool>());
    EXPECT_EQ(ReadJson(device.File("preferences.json")).value("HasFinishGame", 0), 1);

    // The song ends first (it runs from 1 s to 89 s): game over within a second.
    const Outcome late = RunScenario("tests/scenarios/flow_escape_too_late.json", device.Path());
    ASSERT_EQ(late.code, 0) << late.stderrText;
    EXPECT_EQ(Raised(late, exit), (std::vector<std::string>{"m_onStartScape", "m_onGameOver"}));
    const double over = TimeOf(late, "sceneEvent", "field", "m_onGameOver");
    // The window runs from the song's end at 89 s to a second later, widened by about a frame at
    // both ends: 89.5 s passes, 90.1 s fails.
    EXPECT_GE(over, 89.0 - 0.04);
    EXPECT_LE(over, 90.0 + 0.04);
    EXPECT_NEAR(TimeOf(late, "log", "text", "Song end: game over!"), over, 1e-6);
    EXPECT_TRUE(late.Probes("LevelHud/SongOver").at(0)["activeSelf"].get<bool>());
}

TEST(GameFlow, TheSandboxsEscapeWalkedThroughItsTriggersRecordsTheFinishedGame) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/flow_escape_walk.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText; // its expect steps hold
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();
    EXPECT_EQ(ReadJson(device.File("preferences.json")).value("HasFinishGame", 0), 1);
    // Walked out after the escape began, well before the song's end.
    const double out = TimeOf(r, "sceneEvent", "object", "EscapeWay/WayOut");
    // TimeOf takes the first event on the trigger, so a touch of it before the escape began would
    // fail here.
    EXPECT_GT(out, TimeOf(r, "sceneEvent", "field", "m_onStartScape"));
    EXPECT_LT(out, 20.0);
}

// Everything that waits (the settings' answer, the ads' loads, scene reads,
// navigation meshes) lands at a frame the run fixes, not when a thread
// happens to finish: two runs of one flow on fresh devices trace the same lines.
class GameFlowRepeatable : public ::testing::TestWithParam<const char*> {};

TEST_P(GameFlowRepeatable, TwoRunsOnFreshDevicesTraceTheSameLines) {
    const std::string scenario = std::string("tests/scenarios/") + GetParam() + ".json";
    Testing::TempFolder firstDevice, secondDevice;
    const Outcome first = RunScenario(scenario, firstDevice.Path());
    const Outcome second = RunScenario(scenario, secondDevice.Path());
    ASSERT_EQ(first.code, 0) << first.stderrText;
    ASSERT_EQ(second.code, 0) << second.stderrText;
    const size_t lines = std::min(first.trace.size(), second.trace.size());
    for (size_t i = 0; i < lines; ++i)
        ASSERT_EQ(first.trace[i], second.trace[i]) << "the runs part at line " << i + 1;
    EXPECT_EQ(first.trace.size(), second.trace.size());
}

INSTANTIATE_TEST_SUITE_P(Flows, GameFlowRepeatable, ::testing::Values("flow_menu", "flow_reward"));

} // namespace
