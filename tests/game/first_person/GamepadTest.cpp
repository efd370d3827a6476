// A gamepad in the player's sandbox, through the real binary: the left stick
// walks at exactly the joystick's speed (one vector for both), and the right
// stick turns the view at the settings' camera sensitivity.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Testing::json;

const json& At(const std::vector<json>& probes, double t) {
    for (const auto& p : probes)
        if (std::abs(p["t"].get<double>() - t) < 0.026) return p;
    ADD_FAILURE() << "no probe at " << t;
    return probes.front();
}

double Speed(const std::vector<json>& probes, double from, double to) {
    return (At(probes, to)["position"][2].get<double>() - At(probes, from)["position"][2].get<double>()) / (to - from);
}

} // namespace

TEST(Gamepad, TheLeftStickWalksAtTheJoysticksSpeedAndTheRightStickLooksAtTheSettingsSensitivity) {
    const auto r = Testing::PlayScenario("gamepad_walk");
    const auto probes = r.Probes("Player");
    const json config = Testing::ReadJson("assets/player/PlayerConfiguration.json")["fields"];
    const double fullWalk = 1.95 * config["m_walkSpeed"].get<double>();

    EXPECT_NEAR(Speed(probes, 1.0, 2.0), fullWalk, 1e-3) << "the stick pushed fully forwards";
    EXPECT_NEAR(Speed(probes, 3.0, 4.0), fullWalk, 1e-3) << "the joystick held fully forwards";
    // 6 pixels of drag a frame at sensitivity 20: 120 degrees a second.
    EXPECT_NEAR(At(probes, 6.0)["rotation"][1].get<double>() - At(probes, 4.5)["rotation"][1].get<double>(), 120.0, 1e-3);
}
