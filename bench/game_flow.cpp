// A scene change as the player sees it: the main menu to Interior-1 behind
// the fade, headless, with the loader reading on its worker. Reports the
// frames it takes (game time at 30 fps), the frames the screen is held
// fully covered waiting for the load and the release, the main thread's
// work in them and the longest single frame (target under 5 ms). The
// paced run gives the worker what a 30 fps frame leaves it; the other
// gives it only a millisecond a frame, the worst case for the wait.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "game/game_flow/SceneManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Systems::SceneManager::SceneManager;
constexpr float kFrame = 1.0f / 30.0f;

struct FrameTimes {
    int frames = 0, coveredFrames = 0;
    double workMs = 0.0, longestMs = 0.0;
};

// Steps until the overlay is hidden again. Between frames the worker gets
// the rest of a 30 fps frame when `paced`, else a millisecond.
FrameTimes RunTransition(Engine::World& world, Engine::SceneObject& overlay, bool paced) {
    FrameTimes t;
    const Engine::Image& fade = *SceneManager::Instance()->m_imageToChangecolor.Get();
    do {
        const auto start = std::chrono::steady_clock::now();
        world.Step(kFrame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        t.workMs += ms;
        t.longestMs = std::max(t.longestMs, ms);
        ++t.frames;
        if (fade.GetColor().a >= 1.0f - 1e-4f) ++t.coveredFrames;
        if (paced) std::this_thread::sleep_until(start + std::chrono::microseconds(33333));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (overlay.ActiveSelf() && t.frames < 2000);
    return t;
}

void MainMenuToInterior(benchmark::State& state, bool paced) {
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
        RunTransition(world, overlay, false); // the boot into the menu
        state.ResumeTiming();
        SceneManager::Instance()->LoadLevelAsync("Interior-1");
        last = RunTransition(world, overlay, paced);
        if (!world.FindScene("Interior-1")) state.SkipWithError("Interior-1 did not load");
    }
    state.counters["frames"] = last.frames;
    state.counters["covered_frames"] = last.coveredFrames;
    state.counters["game_s"] = last.frames * kFrame;
    state.counters["work_ms"] = last.workMs;
    state.counters["longest_frame_ms"] = last.longestMs;
}
void BM_MainMenuToInterior(benchmark::State& state) { MainMenuToInterior(state, false); }
void BM_MainMenuToInteriorPaced(benchmark::State& state) { MainMenuToInterior(state, true); }
BENCHMARK(BM_MainMenuToInterior)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainMenuToInteriorPaced)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
