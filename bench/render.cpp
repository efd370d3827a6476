// Cost of the visibility pass (500 renderers in a 16-room level, beside the
// bare frustum test on the same boxes) and of drawing a frame with OpenGL.
// The frame benchmark needs a GL context: under `xvfb-run -a` it uses the X
// display, otherwise SDL's offscreen driver; it is skipped when neither works.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "bench/BenchWindow.h"
#include "engine/render/RenderWorld.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace Engine;

namespace {

// 4 x 4 rooms, 8 units apart, about 31 renderers each (floor, walls, props).
void BuildLevel(World& world, int renderers) {
    int made = 0;
    for (int room = 0; made < renderers; room = (room + 1) % 16) {
        const Vector3 origin(static_cast<float>(room % 4) * 8.0f, 0.0f, static_cast<float>(room / 4) * 8.0f);
        for (int i = 0; i < 31 && made < renderers; ++i, ++made) {
            SceneObject& o = world.CreateObject("Prop");
            const float angle = static_cast<float>(i) * 0.7f;
            o.GetTransform().SetPosition(origin + Vector3(std::cos(angle) * 3.0f, static_cast<float>(i % 3), std::sin(angle) * 3.0f));
            o.GetTransform().SetLocalEulerAngles({0.0f, static_cast<float>(i) * 17.0f, 0.0f});
            o.GetTransform().SetLocalScale({0.5f, 1.0f, 0.5f});
            o.AddComponent<MeshRenderer>();
        }
    }
}

SceneObject& AddCamera(World& world) {
    SceneObject& camera = world.CreateObject("Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition({12.0f, 1.6f, 12.0f});
    camera.AddComponent<Camera>();
    return camera;
}

void BM_VisibilityPass(benchmark::State& state) {
    World world;
    BuildLevel(world, static_cast<int>(state.range(0)));
    SceneObject& camera = AddCamera(world);
    RenderWorld& render = world.Service<RenderWorld>();
    float yaw = 0.0f;
    for (auto _ : state) {
        // Turning changes what is seen, so notifications are part of the cost.
        yaw += 7.0f;
        camera.GetTransform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        render.UpdateVisibility();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VisibilityPass)->Arg(500)->Unit(benchmark::kMicrosecond);

// A still camera: the bounds and frustum work alone, no notifications. At 50
// renderers everything the pass reads stays in the first-level cache.
void BM_VisibilityPassStill(benchmark::State& state) {
    World world;
    BuildLevel(world, static_cast<int>(state.range(0)));
    AddCamera(world);
    RenderWorld& render = world.Service<RenderWorld>();
    for (auto _ : state) render.UpdateVisibility();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VisibilityPassStill)->Arg(500)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same boxes and frustum with nothing of ours around them: bounds
// already in world space, no flags, no notifications.
void BM_BareFrustumTest(benchmark::State& state) {
    World world;
    BuildLevel(world, static_cast<int>(state.range(0)));
    SceneObject& camera = AddCamera(world);
    RenderWorld& render = world.Service<RenderWorld>();
    std::vector<Bounds> bounds;
    for (const Renderer* r : render.Renderers()) bounds.push_back(r->WorldBounds());
    const Camera& cam = *camera.FindComponent<Camera>();
    float yaw = 0.0f;
    for (auto _ : state) {
        yaw += 7.0f;
        camera.GetTransform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        const Frustum frustum(cam.ViewProjectionMatrix());
        int seen = 0;
        for (const Bounds& b : bounds) seen += frustum.Intersects(b) ? 1 : 0;
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareFrustumTest)->Arg(500)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    BenchWindow window;
    if (!window.Why().empty()) {
        state.SkipWithError(window.Why().c_str());
        return;
    }
    {
        World world;
        Input::SetScreenSize({1280, 720});
        world.CreateObject("Settings").AddComponent<RenderSettings>();
        BuildLevel(world, static_cast<int>(state.range(0)));
        SceneObject& camera = AddCamera(world);
        auto& lamp = world.CreateObject("Lamp", &camera.GetTransform()).AddComponent<Light>();
        lamp.m_type = LightType::Spot;
        lamp.m_intensity = 10.0f;
        world.CreateObject("Bulb").AddComponent<Light>();
        GLRenderer& renderer = world.Service<GLRenderer>();
        double cpu = 0.0;
        for (auto _ : state) {
            world.Step(1.0f / 30.0f);
            cpu += renderer.LastRenderMilliseconds();
            glFinish(); // count the (software) GPU's work too
        }
        state.counters["render_cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
}
BENCHMARK(BM_DrawFrame)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
