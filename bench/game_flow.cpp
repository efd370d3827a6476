// A scene change as the player sees it: the main menu to Interior-1 behind
// the fade, headless, with the loader reading on its worker. Reports the
// frames it takes (game time at 30 fps), the main thread's work in them and
// the longest single frame (target under 5 ms).
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "game/game_flow/SceneManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Systems::SceneManager::SceneManager;
constexpr float kFrame = 1.0f / 30.0f;

struct FrameTimes {
    int frames = 0;
    double workMs = 0.0, longestMs = 0.0;
};

// Steps until the overlay is hidden again; between frames the worker gets
// a millisecond, as it gets the rest of a real 33 ms frame.
FrameTimes RunTransition(Engine::World& world, Engine::SceneObject& overlay) {
    FrameTimes t;
    do {
        const auto start = std::chrono::steady_clock::now();
        world.Step(kFrame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        t.workMs += ms;
        t.longestMs = std::max(t.longestMs, ms);
        ++t.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (overlay.ActiveSelf() && t.frames < 2000);
    return t;
}

void BM_MainMenuToInterior(benchmark::State& state) {
    Engine::LogCapture quiet;
    FrameTimes last;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::World world;
        auto& loader = world.Service<Engine::SceneLoader>();
        if (!loader.LoadNow("Start")) {
            state.SkipWithError("no Start scene (run from the repository root)");
            return;
        }
        Engine::SceneObject& overlay = *SceneManager::Instance()->m_background.Get();
        world.Step(kFrame);
        RunTransition(world, overlay); // the boot into the menu
        state.ResumeTiming();
        SceneManager::Instance()->LoadLevelAsync("Interior-1");
        last = RunTransition(world, overlay);
        if (!world.FindScene("Interior-1")) state.SkipWithError("Interior-1 did not load");
    }
    state.counters["frames"] = last.frames;
    state.counters["game_s"] = last.frames * kFrame;
    state.counters["work_ms"] = last.workMs;
    state.counters["longest_frame_ms"] = last.longestMs;
}
BENCHMARK(BM_MainMenuToInterior)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
