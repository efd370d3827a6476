// The level's pause played headless through the real binary: Escape during
// the final song with Nodreth on the move, the focus-loss pause, the death
// screen that no pause covers, and a gamepad's Start and Back.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Testing::json;
using Testing::Outcome;

json ProbeAt(const std::vector<json>& probes, int frame) {
    for (const auto& p : probes)
        if (p["frame"] == frame) return p;
    ADD_FAILURE() << "no probe at frame " << frame;
    return json::object({{"t", 0}, {"position", json::array({0, 0, 0})}, {"value", 0}});
}

std::vector<json> FieldProbes(const Outcome& r, const std::string& object, const std::string& field) {
    std::vector<json> out;
    for (const auto& p : r.Of("probe"))
        if (p["object"] == object && p.value("field", "") == field) out.push_back(p);
    return out;
}

} // namespace

TEST(Pause, EscapeStopsGameTimeTheMonsterAndTheSongTogetherAndResumeGivesThemBack) {
    const Outcome r = Testing::PlayScenario("pause_escape_key");
    const auto monster = r.Probes("NodrethPost/Nodreth");
    const auto song = FieldProbes(r, "LevelFlow/FinalSong", "time");
    // Frame 141 is the first drawn under the pause, 190 the last.
    const json in = ProbeAt(monster, 141), out = ProbeAt(monster, 190), after = ProbeAt(monster, 200);
    EXPECT_EQ(in["t"], out["t"]) << "game time stands still";
    EXPECT_EQ(in["position"], out["position"]) << "Nodreth does not move";
    EXPECT_NE(ProbeAt(monster, 140)["position"], in["position"]) << "it was gliding before the pause";
    EXPECT_NE(out["position"], after["position"]) << "and glides on after Resume";
    EXPECT_EQ(ProbeAt(song, 141)["value"], ProbeAt(song, 190)["value"]) << "the song stands still";
    EXPECT_GT(ProbeAt(song, 200)["value"].get<double>(), ProbeAt(song, 190)["value"].get<double>());

    // The escape begins 8 s of song after the song began, however long the
    // pause: the song and its watch stopped together.
    const json last = ProbeAt(song, 200);
    const double songStart = last["t"].get<double>() - last["value"].get<double>();
    double begun = -1.0;
    int begunFrame = -1;
    for (const auto& e : r.Of("sceneEvent"))
        if (e["field"] == "m_onStartScape") begun = e["t"].get<double>(), begunFrame = e["frame"].get<int>();
    EXPECT_NEAR(begun - songStart, 8.0, 1.0 / 30 + 1e-3);
    EXPECT_GE(begunFrame, 100 + 240 + 49) << "the 49 paused frames did not count";
}

TEST(Pause, FocusLossPausesNoPauseCoversTheDeathScreenAndAGamepadPausesToo) {
    const Outcome r = Testing::PlayScenario("pause_focus");
    const auto player = r.Probes("Player");
    EXPECT_EQ(ProbeAt(player, 31)["t"], ProbeAt(player, 62)["t"]) << "time stood still while out of focus, and after it";
    EXPECT_GT(ProbeAt(player, 120)["t"].get<double>(), ProbeAt(player, 72)["t"].get<double>());
    for (const auto& e : r.Of("expect")) EXPECT_TRUE(e["passed"].get<bool>()) << e.dump();
}

TEST(Pause, TheScenariosAreValid) { Testing::ExpectValid("tests/scenarios/pause_*.json"); }
