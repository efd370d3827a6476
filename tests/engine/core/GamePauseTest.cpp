// Holds on the game's pause: each reason holds once, time and sound stand
// still while any is held, and the scale the game had comes back only with
// the last release (an advert closing under the pause panel keeps the pause).
#include "engine/audio/AudioMixer.h"
#include "engine/core/GamePause.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

TEST(GamePause, TimeStandsStillUntilTheLastHoldIsReleased) {
    struct Step {
        std::string action; // "+reason" holds, "-reason" releases
        bool paused;
    };
    const std::vector<std::vector<Step>> cases = {
        {{"+advert", true}, {"-advert", false}},
        {{"+advert", true}, {"+pause panel", true}, {"-advert", true}, {"-pause panel", false}},
        {{"+pause panel", true}, {"+pause panel", true}, {"-pause panel", false}}, // one hold per reason
        {{"-advert", false}, {"+advert", true}, {"-pause panel", true}, {"-advert", false}},
    };
    for (const auto& steps : cases) {
        World world;
        world.GetClock().timeScale = 0.5f; // a slowed game gets its own scale back
        auto& mixer = world.Service<AudioMixer>();
        auto& pause = world.Service<GamePause>();
        for (const Step& s : steps) {
            const std::string reason = s.action.substr(1);
            if (s.action[0] == '+') pause.Hold(reason);
            else pause.Release(reason);
            const double before = world.GetClock().time;
            world.Step(0.1f);
            const double passed = world.GetClock().time - before;
            EXPECT_EQ(IsGamePaused(world), s.paused) << s.action;
            EXPECT_EQ(mixer.IsSilenced(), s.paused) << s.action;
            EXPECT_NEAR(passed, s.paused ? 0.0 : 0.05, 1e-6) << s.action;
        }
        EXPECT_EQ(world.GetClock().timeScale, 0.5f);
    }
}
