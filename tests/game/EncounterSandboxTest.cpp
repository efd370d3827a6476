// The encounter sandbox played end to end: the real nodreth binary runs the
// encounter_* scenarios in tests/scenarios/ (tools/levels/gen_encounter_scenarios.py)
// on assets/scenes/EncounterSandbox.json. Their expect steps check each
// moment; these tests check what only the whole trace shows: how long apart
// two events were, which frame the pursuit began on against the frame the
// body came into view, the path the monster took, the order of its steps.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Testing::PlayScenario;

constexpr double kFrame = 1.0 / 30.0;
const std::string kNodreth = "NodrethPost/Nodreth";
const std::string kBody = "NodrethPost/Nodreth/Nodreth/NodrethBody";

// The lines of every raise of `field` on `object`, in order.
std::vector<json> Raised(const Testing::ScenarioOutcome& r, const std::string& object, const std::string& field) {
    std::vector<json> out;
    for (const auto& line : r.Of("sceneEvent"))
        if (line["object"] == object && line["field"] == field) out.push_back(line);
    return out;
}

// Field probes of `object`'s `field`, in order.
std::vector<json> FieldProbes(const Testing::ScenarioOutcome& r, const std::string& object, const std::string& field) {
    std::vector<json> out;
    for (const auto& line : r.Of("probe"))
        if (line["object"] == object && line.value("field", "") == field) out.push_back(line);
    return out;
}

double T(const json& line) { return line["t"].get<double>(); }
int Frame(const json& line) { return line["frame"].get<int>(); }

TEST(EncounterSandbox, TheSceneAndItsScenariosAreClean) {
    Testing::ExpectValid("assets/scenes/EncounterSandbox.json tests/scenarios/encounter_*.json");
}

TEST(EncounterSandbox, NodrethWakesIsSeenFollowsRoundTheCornerAndCatchesThePlayer) {
    const auto r = PlayScenario("encounter_nodreth");

    // The wake: 1.2 units at 0.3 a second, ending on the first frame closer than 0.09: 3.7 s and a frame at most.
    const auto awake = Raised(r, kNodreth, "m_onAwake");
    const auto glided = Raised(r, kNodreth, "m_endNodrethAwake");
    ASSERT_EQ(awake.size(), 1u);
    ASSERT_EQ(glided.size(), 1u);
    EXPECT_GE(T(glided[0]) - T(awake[0]), 3.7 - 1e-3);
    EXPECT_LE(T(glided[0]) - T(awake[0]), 3.7 + kFrame + 1e-3);

    // Sight: the pursuit starts on the frame after the visibility pass first finds the body, and only then.
    const auto visible = FieldProbes(r, kBody, "isVisible");
    const auto started = FieldProbes(r, kNodreth, "m_alreadyStartfollow");
    ASSERT_EQ(visible.size(), started.size());
    size_t first = 0;
    while (first < visible.size() && !visible[first]["value"].get<bool>()) ++first;
    ASSERT_GT(first, 0u) << "the body must come into view during the probed turn";
    ASSERT_LT(first, visible.size());
    EXPECT_FALSE(started[first]["value"].get<bool>());
    const auto pursuits = Raised(r, kNodreth, "m_onStartFollowPlayer");
    ASSERT_EQ(pursuits.size(), 1u);
    EXPECT_EQ(Frame(pursuits[0]), Frame(visible[first]) + 1);
    EXPECT_GT(T(pursuits[0]), T(glided[0])); // it watched only once at its post
    // Turned away and back, the body was on screen again: sight started nothing more.
    int seenAgain = 0;
    for (const auto& line : r.Of("expect"))
        if (line["subject"].get<std::string>().find("isVisible") != std::string::npos && T(line) > T(pursuits[0]) + 1.0 &&
            line["observed"] == true)
            ++seenAgain;
    EXPECT_EQ(seenAgain, 1);

    // Its path: along the bend, round the corner, down the corridor after the player, never through a wall.
    const auto path = r.Probes(kNodreth);
    ASSERT_GE(path.size(), 6u);
    double bendAt = -1.0, corridorAt = -1.0;
    for (const auto& p : path) {
        const double x = p["position"][0].get<double>(), z = p["position"][2].get<double>();
        const bool inBend = x >= 0.88 && x <= 10.0 && z > 12.12 && z < 13.88;
        const bool inCorridor = x > -0.88 && x < 0.88 && z > 6.0 && z < 13.88;
        EXPECT_TRUE(inBend || inCorridor) << p.dump();
        if (inBend && x > 1.2 && bendAt < 0) bendAt = T(p);
        if (inCorridor && z < 11.5 && corridorAt < 0) corridorAt = T(p);
    }
    EXPECT_GT(bendAt, 0.0);
    EXPECT_GT(corridorAt, bendAt);

    // The catch: its trigger, the level's death and the death screen, all on one frame.
    const auto caught = Raised(r, kNodreth + "/Catch", "m_onTrigger");
    const auto dead = Raised(r, "LevelFlow", "m_onDead");
    ASSERT_EQ(caught.size(), 1u);
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(Frame(caught[0]), Frame(dead[0]));
    bool deathScreen = false;
    for (const auto& line : r.Of("shown"))
        deathScreen |= line["object"] == "LevelHud/DeathScreen" && Frame(line) == Frame(dead[0]);
    EXPECT_TRUE(deathScreen);
    EXPECT_GT(corridorAt, 0.0);
    EXPECT_GT(T(dead[0]), corridorAt);
    // The catch came before the disappearance was due, and cancelled it.
    EXPECT_LT(T(dead[0]) - T(pursuits[0]), 8.0);
    EXPECT_TRUE(Raised(r, kNodreth, "m_onNodrethDisappears").empty());

    // Footsteps, from its walk clip: right, left, right, ... from the pursuit on.
    std::vector<std::string> steps;
    for (const auto& line : r.Of("sound"))
        if (line["object"] == kNodreth) {
            EXPECT_GE(T(line), T(pursuits[0]));
            steps.push_back(line["clip"]);
        }
    ASSERT_GE(steps.size(), 6u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], i % 2 == 0 ? "monster_step_right" : "monster_step_left") << i;
}

TEST(EncounterSandbox, NodrethDisappearsEightSecondsIntoAPursuitThePlayerOutruns) {
    const auto r = PlayScenario("encounter_nodreth_escape");
    const auto pursuits = Raised(r, kNodreth, "m_onStartFollowPlayer");
    const auto gone = Raised(r, kNodreth, "m_onNodrethDisappears");
    ASSERT_EQ(pursuits.size(), 1u);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_NEAR(T(gone[0]) - T(pursuits[0]), 8.0, 1e-3);
    bool hidden = false;
    for (const auto& line : r.Of("hidden")) hidden |= line["object"] == kNodreth && Frame(line) == Frame(gone[0]);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(Raised(r, "LevelFlow", "m_onDead").empty());
    // It was closing in when it went: the player kept away, not out of its reach.
    const auto path = r.Probes(kNodreth);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(path.back()["position"][2].get<double>(), 6.0); // in the first room
}

TEST(EncounterSandbox, TheDeerLaughsEightSecondsAndTheStatueWantsFourUnbrokenSecondsOfCloseGaze) {
    const auto r = PlayScenario("encounter_scares");

    const auto laugh = Raised(r, "RoomA/Deer", "m_onStartLaught");
    const auto silence = Raised(r, "RoomA/Deer", "m_onStopLaug");
    ASSERT_EQ(laugh.size(), 1u);
    ASSERT_EQ(silence.size(), 1u);
    EXPECT_NEAR(T(silence[0]) - T(laugh[0]), 8.0, 1e-3);
    int laughs = 0;
    for (const auto& line : r.Of("sound")) laughs += line["object"] == "RoomA/Deer/Laugh";
    EXPECT_EQ(laughs, 1);

    // The reaction came four seconds (summed physics steps) after the gaze last began.
    const auto reacted = Raised(r, "RoomA/Statue", "m_onInvokeReact");
    ASSERT_EQ(reacted.size(), 1u);
    const auto counts = FieldProbes(r, "RoomA/Statue", "m_currentTimeSeing");
    ASSERT_FALSE(counts.empty());
    const json* counting = nullptr;
    for (const auto& c : counts)
        if (c["value"].get<double>() > 0.0 && T(c) < T(reacted[0])) counting = &c;
    ASSERT_NE(counting, nullptr);
    const double gazeBegan = T(*counting) - (*counting)["value"].get<double>();
    EXPECT_NEAR(T(reacted[0]) - gazeBegan, 4.0, kFrame + 1e-3);

    // Then it turned its head to the player in half a second and stayed so.
    const auto head = r.Probes("RoomA/Statue/HeadPivot");
    ASSERT_EQ(head.size(), 3u);
    EXPECT_NE(head[0]["rotation"], head[1]["rotation"]);
    EXPECT_EQ(head[1]["rotation"], head[2]["rotation"]);
    const auto player = r.Probes("Player");
    ASSERT_FALSE(player.empty());
    const double dx = player.front()["position"][0].get<double>() - head[1]["position"][0].get<double>();
    const double dz = player.front()["position"][2].get<double>() - head[1]["position"][2].get<double>();
    const double toPlayer = std::fmod(std::atan2(dx, dz) * 180.0 / M_PI + 360.0, 360.0);
    EXPECT_NEAR(head[1]["rotation"][1].get<double>(), toPlayer, 3.0);
}

TEST(EncounterSandbox, TheCupboardDoorSlamsOnceWhenThePlayerLooksAwayAndThePictureSwingsWithIt) {
    const auto r = PlayScenario("encounter_slam");
    const auto seen = Raised(r, "RoomB/DoorWatcher", "m_onBecameVisible");
    const auto unseen = Raised(r, "RoomB/DoorWatcher", "m_onBecameInvisible");
    const auto slam = Raised(r, "RoomB/SlamTimer", "m_onElapsed");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(unseen.size(), 1u);
    ASSERT_EQ(slam.size(), 1u);
    EXPECT_LT(T(seen[0]), T(unseen[0]));
    EXPECT_NEAR(T(slam[0]) - T(unseen[0]), 0.8, kFrame + 1e-3);
    EXPECT_EQ(Raised(r, "RoomB/SlamDoor", "m_onDoorClose").size(), 1u);
    // On the open leaf the picture hung away from where it rests when the door is shut.
    const auto picture = r.Probes("RoomB/SlamDoor/Hinge/Picture");
    ASSERT_EQ(picture.size(), 1u);
    const double dx = picture[0]["position"][0].get<double>() - 15.72;
    const double dz = picture[0]["position"][2].get<double>() - 15.0;
    EXPECT_GT(std::hypot(dx, dz), 0.5);
}

} // namespace
