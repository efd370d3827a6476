// Interior-1 as the player meets it: one frame headless with Nodreth
// pursuing over the house's navigation mesh (engine and game code, target
// under 0.5 ms), and one frame drawn with the lamp on at each graphics
// quality, at 1280x720 and at a phone's 844x390 (Xvfb and Mesa's software
// renderer on a test machine; target under 33 ms of wall time at Low). The
// comparable scene for a general engine is bench/peer/level.gd. Loading the level behind the fade is in game_flow.cpp.
#include "bench/BenchWindow.h"
#include "bench/support/Sandbox.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/platform/Platform.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "game/encounters/NodrethSpawner.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace Engine;
constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kNodreth = "House/Bedroom/NodrethPost/Nodreth";

// An object by path across the loaded scenes, as scenarios name them.
SceneObject* Find(World& world, const std::string& path) {
    std::string error;
    Ref<SceneObject> object = Scenario::Context(world).FindObject(path, error);
    return object ? object.Get() : nullptr;
}

// Wakes the monster straight into its hunt, for longer than any run lasts.
bool StartPursuit(World& world) {
    SceneObject* nodreth = Find(world, kNodreth);
    Ref<Systems::Nodreth::NodrethSpawner> spawner;
    if (nodreth) spawner = nodreth->GetComponent<Systems::Nodreth::NodrethSpawner>();
    if (!spawner) return false;
    *static_cast<float*>(spawner->Type()->FindField("m_timeToDisappear")->address(*spawner)) = 1e6f;
    spawner->StartFollowPlayer();
    return true;
}

void BM_LevelFramePursuing(benchmark::State& state) {
    LogCapture quiet;
    BenchSupport::SceneSandbox sandbox;
    World& world = sandbox.world;
    if (!sandbox.Load("Interior-1", true)) return state.SkipWithError("no Interior-1 (run from the repository root)");
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    if (!StartPursuit(world)) return state.SkipWithError("no Nodreth in Interior-1");
    for (auto _ : state) world.Step(kFrame);
}
// Eight seconds of game time: the monster crosses the bedroom and the
// corridor towards the player standing in the hall.
BENCHMARK(BM_LevelFramePursuing)->Unit(benchmark::kMicrosecond)->Iterations(240);

// Fragment-shader invocations of one frame per screen pixel, in all and
// pass by pass, where the driver counts them
// (GL_ARB_pipeline_statistics_query); -1 where it cannot.
void CountFragments(benchmark::State& state, World& world, GLRenderer& renderer, double pixels) {
    renderer.CountFragments(true);
    world.Step(kFrame);
    const GLRenderer::PassFragments f = renderer.LastFragments();
    renderer.CountFragments(false);
    auto per = [pixels](double n) { return n < 0.0 ? -1.0 : n / pixels; };
    state.counters["fragments_per_pixel"] = per(f.Total());
    state.counters["fpp_lamp_map"] = per(f.shadowMaps[0]);
    state.counters["fpp_bulb_map"] = per(f.shadowMaps[1]);
    state.counters["fpp_lit"] = per(f.litPass);
    state.counters["fpp_overlays"] = per(f.overlays);
    state.counters["shaded_per_pixel"] = per(f.litPixels);
}

// The drawn frame at a quality preset (0 Low, 1 Medium, 2 High) and a
// window size: 1280x720, or a phone's landscape 844x390.
void BM_LevelFrameDrawn(benchmark::State& state) {
    const int width = state.range(3) != 0 ? 844 : 1280, height = state.range(3) != 0 ? 390 : 720;
    BenchWindow window(width, height);
    if (!window.Why().empty()) return state.SkipWithError(window.Why().c_str());
    LogCapture quiet;
    {
        World world;
        Input::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        if (!world.Service<SceneLoader>().LoadNow("Interior-1")) return state.SkipWithError("no Interior-1 (run from the repository root)");
        GLRenderer& renderer = world.Service<GLRenderer>();
        renderer.SetQuality(static_cast<GraphicsQuality>(state.range(2)));
        if (SceneObject* lamp = Find(world, "Player/Camera/Lamp"))
            if (Ref<Light> light = lamp->GetComponent<Light>()) light->SetEnabled(true);
        if (state.range(0) != 0 && !StartPursuit(world)) return state.SkipWithError("no Nodreth in Interior-1");
        if (state.range(1) == 0)
            for (Light* light : world.Service<RenderWorld>().Lights()) light->m_shadows = false;
        for (int i = 0; i < 10; ++i) world.Step(kFrame); // uploads, the fade's first frames
        double cpu = 0.0;
        for (auto _ : state) {
            world.Step(kFrame);
            cpu += renderer.LastRenderMilliseconds();
            glFinish();
            window.Present();
        }
        state.counters["render_cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
        // A frame like the timed ones, after them: the first frames after
        // loading still settle (bodies coming to rest redraw shadow maps).
        CountFragments(state, world, renderer, static_cast<double>(width) * height);
    }
}
BENCHMARK(BM_LevelFrameDrawn)
    ->ArgNames({"pursuing", "shadows", "quality", "phone"})
    ->Args({0, 1, 2, 0})
    ->Args({0, 1, 1, 0})
    ->Args({0, 1, 0, 0})
    ->Args({1, 1, 2, 0})
    ->Args({0, 0, 2, 0})
    ->Args({0, 1, 2, 1})
    ->Args({0, 1, 1, 1})
    ->Args({0, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(120);

} // namespace

BENCHMARK_MAIN();
