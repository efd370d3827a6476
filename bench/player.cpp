// One frame of the player's sandbox, headless, with everything live: a finger
// holds the joystick half up and a second finger creeps right over the camera
// area, so the player walks in a circle on the concrete, its feet ray-cast the
// floor and play their clips, the walking animation runs, breathing ticks, the
// HUD routes both fingers. Target: under 50 us of game code per frame, under
// 0.2% of the 33 ms frame at 30 fps.
//
// The game code's share is the live frame minus the same frame with every
// gameplay component switched off (BM_SandboxFrameEngineOnly: physics,
// animation, sound, UI and visibility of the same scene still run). That
// difference counts what the game asks of the engine (the mover's sweeps,
// the feet's ray casts, starting clips) as game code.
#include "bench/BenchWindow.h"
#include "bench/support/AllocationCounter.h" // to show what a frame asks of the heap
#include "bench/support/Sandbox.h"
#include "engine/gl/GLRenderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using BenchSupport::kFrame;
using BenchSupport::Phase;
using BenchSupport::Push;

struct Sandbox : BenchSupport::SceneSandbox {
    bool loaded = false;
    int frame = 0;
    float lookX = 960.0f;

    explicit Sandbox(bool gameLive, bool drawn = false) {
        if (drawn) world.Service<Engine::GLRenderer>();
        loaded = Load("PlayerSandbox", gameLive);
        if (!loaded) return;
        world.StepFrames(10, kFrame); // settle onto the floor
        Push(Phase::Down, 1, 320.0f, 300.0f);
        Push(Phase::Move, 1, 320.0f, 410.0f); // half deflection forwards
        Push(Phase::Down, 2, lookX, 300.0f);
        world.Step(kFrame);
    }

    void Frame() {
        // 2 px a frame at sensitivity 20 turns 1.33 degrees a frame: a circle
        // of about 1.4 units' radius every 9 seconds. The finger is lifted and
        // put down again now and then, as a player's thumb would.
        if (++frame % 240 == 0) {
            Push(Phase::Up, 2, lookX, 300.0f);
            lookX = 960.0f;
            Push(Phase::Down, 2, lookX, 300.0f);
        } else {
            lookX += 2.0f;
            Push(Phase::Move, 2, lookX, 300.0f);
        }
        world.Step(kFrame);
    }
};

void RunFrames(benchmark::State& state, bool gameLive) {
    Sandbox sandbox(gameLive);
    if (!sandbox.loaded) {
        state.SkipWithError("PlayerSandbox did not load (run from the source folder)");
        return;
    }
    const long before = BenchSupport::Allocations();
    const int firstFrame = sandbox.frame;
    for (auto _ : state) sandbox.Frame();
    state.counters["frames"] = static_cast<double>(sandbox.frame);
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchSupport::Allocations() - before) / static_cast<double>(sandbox.frame - firstFrame);
}

void BM_SandboxFrame(benchmark::State& state) {
    RunFrames(state, true);
    state.SetLabel("everything live");
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond);

void BM_SandboxFrameEngineOnly(benchmark::State& state) {
    RunFrames(state, false);
    state.SetLabel("gameplay components off; the difference to the live frame is the game code");
}
BENCHMARK(BM_SandboxFrameEngineOnly)->Unit(benchmark::kMicrosecond);

// The same live frame drawn in a window (Xvfb and Mesa's software renderer
// under a test machine; SDL's offscreen driver where there is no display):
// "game_ms" is everything but the renderer's own work, "render_cpu_ms" the
// renderer's CPU time, and the wall time per frame includes the software
// GPU (glFinish). Target: game code under 0.5 ms a frame; the renderer is
// reported for the record.
void BM_SandboxWindowFrame(benchmark::State& state) {
    BenchWindow window;
    if (!window.Why().empty()) {
        state.SkipWithError(window.Why().c_str());
        return;
    }
    {
        Sandbox sandbox(true, true);
        if (!sandbox.loaded) {
            state.SkipWithError("PlayerSandbox did not load (run from the source folder)");
        } else {
            auto& renderer = *sandbox.world.FindService<Engine::GLRenderer>();
            double stepMs = 0.0, renderMs = 0.0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                sandbox.Frame();
                stepMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                renderMs += renderer.LastRenderMilliseconds();
                glFinish();
                window.Present();
            }
            const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
            state.counters["game_ms"] = (stepMs - renderMs) / n;
            state.counters["render_cpu_ms"] = renderMs / n;
        }
    }
}
BENCHMARK(BM_SandboxWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
