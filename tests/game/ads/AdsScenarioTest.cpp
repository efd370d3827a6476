// The ads and remote settings as the game boots them, driven by a scenario.
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/scene/Platform.h"
#include "engine/scene/Scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AdsScenario, MenuShowsTheDonorsAndAdvertsAreClosedSkippedAndTapped) {
    Engine::Platform::SetHeadless(true);
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read("tests/scenarios/ads_menu.json", file, errors));
    Engine::Trace::Capture trace;
    Engine::LogCapture log;
    int code = -1;
    {
        Engine::World world;
        code = Engine::Scenario::Run(world, file, "ads_menu.json");
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

    bool listed = false;
    for (const auto& line : trace.Of("text"))
        if (line["object"] == "Menu/DonorsPanel/List" && line["text"] == "\n\nAna\n\nBo\n\nCy") listed = true;
    EXPECT_TRUE(listed);

    std::vector<std::string> notes;
    for (const auto& line : trace.Of("ad")) notes.push_back(line["kind"].get<std::string>() + " " + line["notification"].get<std::string>());
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "interstitial loaded", "rewardedVideo loaded",                        // at start
                         "banner loaded", "banner leftApplication", "banner destroyed",        // the banner
                         "rewardedVideo opening", "rewardedVideo started", "rewardedVideo closed", // skipped
                         "rewardedVideo loaded",
                         "rewardedVideo opening", "rewardedVideo started", "rewardedVideo rewarded", "rewardedVideo closed",
                         "rewardedVideo loaded",
                         "interstitial opening", "interstitial leftApplication", "interstitial closed",
                         "interstitial loaded",
                     }));
    int rewarded = 0;
    for (const auto& l : log.Lines()) rewarded += l.text == "El USUARIO FUE BONIFICADO!";
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(trace.Of("urlOpened").size(), 2u);
}

} // namespace
