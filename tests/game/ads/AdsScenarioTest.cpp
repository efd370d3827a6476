// The ads and remote settings as the game boots them, driven by a scenario.
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/scenario/Scenario.h"
#include "tests/support/ScenarioRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AdsScenario, MenuShowsTheDonorsAndAdvertsAreClosedSkippedAndTapped) {
    Engine::Platform::SetHeadless(true);
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read("tests/scenarios/ads_menu.json", file, errors));
    Engine::World world;
    Engine::Trace::Capture trace(world);
    Engine::LogCapture log;
    ASSERT_EQ(Engine::Scenario::Run(world, file, "ads_menu.json"), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

    bool listed = false;
    for (const auto& line : trace.Of("text"))
        if (line["object"] == "Menu/DonorsPanel/List" && line["text"] == "\n\nAna\n\nBo\n\nCy") listed = true;
    EXPECT_TRUE(listed);

    std::vector<std::string> notes;
    for (const auto& line : trace.Of("ad")) notes.push_back(line["kind"].get<std::string>() + " " + line["notification"].get<std::string>());
    // A scene change takes the banner down through the kept router.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back(), "banner destroyed");
    EXPECT_EQ(notes[notes.size() - 2], "banner loaded");
    notes.resize(notes.size() - 2);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "interstitial loaded", "rewardedVideo loaded",                        // at start
                         "banner loaded", "banner opening", "banner leftApplication", "banner closed", // the banner, tapped
                         "banner destroyed",
                         "rewardedVideo opening", "rewardedVideo started", "rewardedVideo closed", // skipped
                         "rewardedVideo loaded",
                         "rewardedVideo opening", "rewardedVideo started", "rewardedVideo rewarded", "rewardedVideo closed",
                         "rewardedVideo loaded",
                         "interstitial opening", "interstitial leftApplication", "interstitial closed",
                         "banner destroyed", // the top banner first takes down the last one, again
                         "interstitial loaded",
                     }));
    int rewarded = 0;
    for (const auto& l : log.Lines()) rewarded += l.text == "El USUARIO FUE BONIFICADO!";
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(trace.Of("urlOpened").size(), 2u);
}

// The calls the scene change, the inventory and the level flow make into the
// kept router, through the real binary: each banner they take down is gone
// in the next frame, and only a watched rewarded video brings the player back.
TEST(AdsScenario, LevelTakesBannersDownAndAWatchedRewardContinuesTheGame) {
    Testing::TempFolder device;
    const Testing::Outcome r = Testing::RunScenario("tests/scenarios/ads_level.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText; // every expect step of the file held
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();

    // What each caller did, and the ads line of the frame after it.
    struct Cause {
        const char* event;
        const char* key;
        const char* value;
        const char* next; // the kind and notification of the next ads line
    } causes[] = {
        {"sceneEvent", "object", "Menu/Buttons/Play", "banner destroyed"},
        {"sceneEvent", "object", "Play/Inventory/Info/Equip", "banner destroyed"},
        {"log", "text", "CALL DESTRROY BANNER", "banner destroyed"},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.value);
        size_t at = 0;
        while (at < r.trace.size() && !(r.trace[at]["event"] == c.event && r.trace[at].value(c.key, "") == c.value)) ++at;
        ASSERT_LT(at, r.trace.size());
        const int frame = r.trace[at]["frame"].get<int>();
        size_t ad = at;
        while (ad < r.trace.size() && r.trace[ad]["event"] != "ad") ++ad;
        ASSERT_LT(ad, r.trace.size());
        EXPECT_EQ(r.trace[ad]["kind"].get<std::string>() + " " + r.trace[ad]["notification"].get<std::string>(), c.next);
        EXPECT_EQ(r.trace[ad]["frame"].get<int>(), frame + 1);
    }

    // The reward and the continue share their frame; the skipped video gave neither.
    std::vector<int> rewarded, continued;
    for (const auto& e : r.Of("ad"))
        if (e["notification"] == "rewarded") rewarded.push_back(e["frame"]);
    for (const auto& e : r.Of("sceneEvent"))
        if (e["field"] == "m_onContinueSuccess") continued.push_back(e["frame"]);
    EXPECT_EQ(rewarded.size(), 1u);
    EXPECT_EQ(continued, rewarded);
}

// Scenarios that check themselves with expect steps, one behaviour each.
TEST(AdsScenario, SelfCheckingScenariosHoldEveryExpectation) {
    const struct {
        const char* file;
        const char* what;
    } runs[] = {
        {"tests/scenarios/ads_donors_unavailable.json", "no list on defaults: the panel says so, each time"},
        {"tests/scenarios/ads_timed.json", "remote bounds of one minute: due at 65 s, then 60 s later, across a scene load"},
        {"tests/scenarios/ads_timed_no_bounds.json", "bounds of 0 and 0: not every frame, but within 5 to 10 minutes"},
        {"tests/scenarios/ads_use_item.json", "an item used on its target takes the banner down through the kept router"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        Testing::TempFolder device;
        const Testing::Outcome r = Testing::RunScenario(run.file, device.Path());
        EXPECT_EQ(r.code, 0) << r.stderrText;
    }
}

} // namespace
