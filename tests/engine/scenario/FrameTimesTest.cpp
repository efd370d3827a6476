// The benchmarks' frame times: steady frames are grouped by the scene that
// plays, and frames that load (a new scene's first, a background task
// waited for, no scene at all) are kept apart, whoever drives the frame.
#include "engine/scenario/FrameTimes.h"

#include "engine/core/World.h"
#include "engine/platform/Task.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimes, SteadyFramesByScenesAndLoadingFramesApart) {
    Engine::World world;
    world.SetDeterministic(true);
    Engine::Scenario::FrameTimes times;
    int innerCalls = 0;
    Engine::Scenario::FrameDriver drive = times.Driver([&innerCalls](Engine::World& w, float dt) {
        ++innerCalls;
        w.Step(dt);
        return innerCalls < 100;
    });
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) drive(world, 1.0f / 30.0f);
    };
    frames(2); // no scene: loading
    Engine::Scene& a = world.CreateScene("A");
    frames(4); // A's first frame loads, three steady
    world.UnloadScene(a);
    Engine::Scene& b = world.CreateScene("B");
    frames(3); // B's first loads, two steady
    // Loaded again under the same name (a retry): another scene, loading again.
    world.UnloadScene(b);
    world.CreateScene("B");
    frames(2);
    // A task started: its frame and the one it is delivered in wait for it.
    Engine::TaskHandle task = Engine::StartTask(
        world, [](const Engine::Platform::CancelFlag&) { return 1; }, [](int) {});
    frames(3);
    const nlohmann::json summary = times.Summary();
    EXPECT_EQ(innerCalls, 14) << "the inner driver steps the world";
    EXPECT_EQ(summary["frames"], 14);
    EXPECT_EQ(summary["loadingFrames"], 2 + 1 + 1 + 1 + 1) << summary.dump();
    EXPECT_EQ(summary["scenes"]["A"]["frames"], 3) << summary.dump();
    EXPECT_EQ(summary["scenes"]["B"]["frames"], 2 + 1 + 2) << summary.dump();
    EXPECT_FALSE(summary["scenes"].contains("")) << summary.dump();
    for (const char* scene : {"A", "B"})
        for (const char* figure : {"medianMicros", "meanMicros", "p90Micros"})
            EXPECT_GE(summary["scenes"][scene][figure].get<double>(), 0.0) << scene << figure;
    EXPECT_EQ(summary["slowest"].size(), 5u);
    EXPECT_GE(summary["steppedSeconds"].get<double>(), summary["loadingSeconds"].get<double>());
}

} // namespace
