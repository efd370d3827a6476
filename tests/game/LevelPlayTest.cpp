// "Interior-1" played from the boot scene by the headless autoplay: the real
// nodreth binary runs the level_* routes in tests/scenarios/ (made by
// tools/levels/gen_autoplay.py), which drive the player only by the touch
// controls. Their expect steps check each moment; here the trace shows the
// order of the story and that a run is repeatable.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Testing::PlayScenario;

bool HasAll(const json& line, const json& filter) {
    for (const auto& [key, value] : filter.items())
        if (!line.contains(key) || line[key] != value) return false;
    return true;
}

// Game seconds of the first trace line with every key of `filter`, or -1.
double FirstTime(const Testing::Outcome& r, const json& filter) {
    for (const json& line : r.trace)
        if (HasAll(line, filter)) return line["t"].get<double>();
    return -1.0;
}

int Count(const Testing::Outcome& r, const json& filter) {
    int n = 0;
    for (const json& line : r.trace) n += HasAll(line, filter) ? 1 : 0;
    return n;
}

int FailedExpectations(const Testing::Outcome& r) {
    int n = 0;
    for (const json& line : r.Of("expect")) n += line["passed"] == false ? 1 : 0;
    return n;
}

// Everything but the log's wording, which may name times of the wall clock.
std::vector<json> Story(const Testing::Outcome& r) {
    std::vector<json> out;
    for (const json& line : r.trace)
        if (line["event"] != "log") out.push_back(line);
    return out;
}

} // namespace

TEST(LevelPlay, TheEscapeRunsFromTheMenuThroughTheHouseToTheWayOutAndIsRemembered) {
    const Testing::Outcome r = PlayScenario("level_escape");
    EXPECT_GT(r.Of("expect").size(), 8u);
    EXPECT_EQ(FailedExpectations(r), 0);
    // The story in the order a player meets it: each beat once, after the one before.
    const json beats[] = {
        {{"event", "sceneLoaded"}, {"scene", "MainMenu"}},
        {{"event", "sceneLoaded"}, {"scene", "Interior-1"}},
        {{"event", "animation"}, {"object", "House/Kitchen/Deer"}, {"state", "Laugh"}},
        {{"event", "sceneEvent"}, {"object", "House/Study/Statue"}, {"field", "m_onReadNoteFirstTime"}},
        {{"event", "sceneEvent"}, {"object", "House/Study/Statue"}, {"field", "m_onInvokeReact"}},
        {{"event", "sceneEvent"}, {"object", "House/Bedroom/NodrethPost/Nodreth"}, {"field", "m_onStartFollowPlayer"}},
        {{"event", "sound"}, {"object", "House/Bedroom/NodrethPost/Nodreth"}, {"clip", "monster_step_right"}},
        {{"event", "sceneEvent"}, {"object", "House/Cellar/SongStart"}, {"field", "m_onTrigger"}},
        {{"event", "shown"}, {"object", "LevelHud/Escaped"}},
    };
    double last = -1.0;
    for (const json& beat : beats) {
        const double t = FirstTime(r, beat);
        EXPECT_GE(t, last) << beat.dump() << (t < 0 ? " never happened" : " came before the beat before it");
        last = std::max(t, last);
    }
    EXPECT_EQ(Count(r, {{"event", "sceneLoaded"}, {"scene", "MainMenu"}}), 2) << "back in the menu after the escape";
}

TEST(LevelPlay, DeathsOfferContinueTryAgainAndTheMenuAndTheSongCanRunOut) {
    const Testing::Outcome deaths = PlayScenario("level_deaths");
    EXPECT_EQ(FailedExpectations(deaths), 0);
    // Caught, continued; caught, tried again on a fresh level; caught, back to the menu.
    EXPECT_EQ(Count(deaths, {{"event", "shown"}, {"object", "LevelHud/DeathScreen"}}), 3);
    EXPECT_EQ(Count(deaths, {{"event", "sceneLoaded"}, {"scene", "Interior-1"}}), 2);
    EXPECT_EQ(Count(deaths, {{"event", "sceneLoaded"}, {"scene", "MainMenu"}}), 2);
    const Testing::Outcome late = PlayScenario("level_song_over");
    EXPECT_EQ(FailedExpectations(late), 0);
}

TEST(LevelPlay, ARunIsRepeatable) {
    const Testing::Outcome a = PlayScenario("level_escape");
    const Testing::Outcome b = PlayScenario("level_escape");
    ASSERT_FALSE(a.trace.empty());
    EXPECT_EQ(Story(a), Story(b)) << "the same route with the same seed tells the same story";
}

TEST(LevelPlay, TheCharacterViewerIsReachedFromTheMenuAndGoesBack) {
    const Testing::Outcome r = PlayScenario("characters_viewer");
    EXPECT_EQ(FailedExpectations(r), 0);
    EXPECT_GT(r.Of("expect").size(), 10u);
}
