// The player's HUD as the sandbox scene lays it out fits every screen: from a
// small landscape phone to a large monitor, landscape or portrait, nothing
// runs off the edge and no two pieces cover each other.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the scene once and reuses that world for every screen size, so each layout follows on from
// the previous one. Each pass gathers the rectangles of the named pieces, then checks them against
// the screen and against each other.
TEST(HudFit, TheSandboxHudFitsEveryScreen) {
    Engine::Platform::SetHeadless(true);
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("PlayerSandbox"));
    const std::vector<std::string> pieces = {"HealthBar", "Label", "PaceButtons", "SettingsButton"};
    const Engine::Vector2 screens[] = {{800, 480}, {480, 800}, {1280, 720}, {300, 900}, {2560, 1440}, {1440, 2560}};
    for (const Engine::Vector2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Engine::Input::SetScreenSize(screen);
        // The step runs between setting the size and reading the rectangles, so they are read
        // after an update at the new size.
        world.Step(1.0f / 30.0f);
        std::vector<Engine::UiRect> rects;
        for (const std::string& name : pieces) {
            auto piece = world.FindByName("Hud")->GetTransform().Find(name);
            // A missing piece ends the whole test here, before the next line dereferences it.
            ASSERT_TRUE(piece) << name;
            const Engine::UiRect r = piece->Object().GetComponent<Engine::RectTransform>()->WorldRect();
            EXPECT_GE(r.min.x, -0.01f) << name;
            EXPECT_GE(r.min.y, -0.01f) << name;
            EXPECT_LE(r.min.x + r.size.x, screen.x + 0.01f) << name;
            EXPECT_LE(r.min.y + r.size.y, screen.y + 0.01f) << name;
            rects.push_back(r);
        }
        // Indices match those in pieces; starting b past a compares each pair once, six pairs for
        // four pieces.
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                // Separation on one axis is enough, and touching counts as apart: a piece ending
                // at x 100 clears one starting at 100.
                const bool apart = rects[a].min.x + rects[a].size.x <= rects[b].min.x ||
                                   rects[b].min.x + rects[b].size.x <= rects[a].min.x ||
                                   rects[a].min.y + rects[a].size.y <= rects[b].min.y ||
                                   rects[b].min.y + rects[b].size.y <= rects[a].min.y;
                EXPECT_TRUE(apart) << pieces[a] << " overlaps " << pieces[b];
            }
    }
}

} // namespace
