// Models in motion: loading the monster, sampling and cross-fading its
// clips (and those of a 40-joint figure made here) beside a floor written
// here (a plain loop of glm interpolation over the same keys), 20
// characters sampled, and 20 drawn with their skinning.
// The drawing benchmark needs a GL context (see BenchWindow.h).
#include "bench/BenchWindow.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/ModelInstance.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/GltfFixture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace Engine;

namespace {

const std::string kMonster = std::string(NODRETH_SOURCE_DIR) + "/assets/models/Nodreth.glb";

// Returns null when the file can't be read or parsed, and the error text is dropped, so users of
// the result test the pointer and skip with a message of their own.
std::shared_ptr<Model> LoadMonster() {
    auto model = std::make_shared<Model>();
    std::string error;
    if (!model->LoadFile(kMonster, error)) return nullptr;
    return model;
}

// Forty joints in a tree four to six deep, and "walk" and "run" clips that
// turn every joint (31 keys a second) and carry the root forward.
std::shared_ptr<Model> FortyJointFigure() {
    // Each joint j above 0 hangs from joint (j - 1) / 2, the numbering of a binary heap, so a
    // parent always exists before its child. Joint 39 shows the longest chain: 39, 19, 9, 4, 1, 0.
    Testing::GltfFixture g;
    constexpr int kJoints = 40;
    for (int j = 0; j < kJoints; ++j) {
        g.Node("Joint" + std::to_string(j), {{"translation", {0.0, j == 0 ? 1.0 : 0.2, 0.0}}});
        if (j == 0) g.Root(0);
        else g.Child((j - 1) / 2, j);
    }
    for (const char* name : {"walk", "run"}) {
        // Cycles per second of the swing. Both clips last one second, so a whole number here
        // brings every joint back to its starting angle at the last key and the rotations loop
        // without a jump.
        const float rate = std::string(name) == "walk" ? 1.0f : 2.0f;
        std::vector<float> times;
        // Both ends are included, 0/30 to 30/30, which makes 31 keys and a clip exactly 1 s long.
        for (int k = 0; k <= 30; ++k) times.push_back(static_cast<float>(k) / 30.0f);
        // One time accessor serves all the samplers of the clip; only the outputs differ.
        const int input = g.Accessor(times, "SCALAR");
        nlohmann::json samplers = nlohmann::json::array(), channels = nlohmann::json::array();
        for (int j = 0; j < kJoints; ++j) {
            std::vector<float> rotations;
            for (float t : times) {
                // Half the turn angle, as a quaternion needs: the swing peaks at 0.3 radians, so
                // half peaks at 0.15 and the key there is about (0.149, 0, 0, 0.989), a turn about
                // x in glTF's x, y, z, w order. Adding j shifts the phase, so the joints don't all
                // move alike.
                const float half = 0.3f * std::sin(6.2831853f * rate * t + static_cast<float>(j)) * 0.5f;
                rotations.insert(rotations.end(), {std::sin(half), 0.0f, 0.0f, std::cos(half)});
            }
            // Samplers are pushed in joint order, so sampler j belongs to joint j, and the channel
            // below relies on that index. Adding another sampler inside this loop would break the
            // match.
            samplers.push_back({{"input", input}, {"output", g.Accessor(rotations, "VEC4")}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", j}, {"target", {{"node", j}, {"path", "rotation"}}}});
        }
        std::vector<float> positions;
        // The height stays at the root joint's rest height of 1, because an animated translation
        // replaces the node's own. Forward travel over the clip is 1 unit for the walk and 2 for
        // the run.
        for (float t : times) positions.insert(positions.end(), {0.0f, 1.0f, t * rate});
        samplers.push_back({{"input", input}, {"output", g.Accessor(positions, "VEC3")}, {"interpolation", "LINEAR"}});
        // The forty rotation samplers hold indices 0 to 39, so the translation sampler just pushed
        // has index kJoints.
        channels.push_back({{"sampler", kJoints}, {"target", {{"node", 0}, {"path", "translation"}}}});
        g.doc["animations"].push_back({{"name", name}, {"samplers", samplers}, {"channels", channels}});
    }
    auto model = std::make_shared<Model>();
    std::string error;
    if (!model->LoadMemory(g.Glb(), true, "", error)) return nullptr;
    return model;
}

// Every iteration reads the file into a new Model and destroys it again, so the time covers both.
void BM_LoadMonster(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadMonster());
}
BENCHMARK(BM_LoadMonster)->Unit(benchmark::kMillisecond);

// A walk that keeps fading into a run and back, 0.25 s fades.
const char* kController = R"({"parameters": [{"name": "run", "type": "Bool"}],
  "states": [{"name": "Walk", "clip": "walk", "loop": true}, {"name": "Run", "clip": "run", "loop": true}],
  "transitions": [{"from": "Walk", "to": "Run", "duration": 0.25, "conditions": [{"parameter": "run"}]},
                  {"from": "Run", "to": "Walk", "duration": 0.25, "conditions": [{"parameter": "run", "mode": "IfNot"}]}]})";

// A world of animated characters that share one model and one controller. The animators belong to
// the world's objects and are only pointed at here. When the figure is null no character is made,
// so a benchmark checks model before it goes on.
struct Characters {
    World world;
    std::shared_ptr<Model> model;
    std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();
    std::vector<Animator*> animators;

    explicit Characters(int count, std::shared_ptr<Model> figure = LoadMonster()) : model(std::move(figure)) {
        std::string error;
        controller->Read(nlohmann::json::parse(kController), error);
        // Tests the member, not the parameter, which has been moved from by now.
        for (int i = 0; i < count && model; ++i) {
            SceneObject& o = world.CreateObject("Monster");
            // Rows of five, 1.5 apart, centred on x = 0. Character 7 is in column 2 of row 1 and
            // stands at x = 0, z = 5.5.
            o.GetTransform().SetPosition({static_cast<float>(i % 5) * 1.5f - 3.0f, 0.0f, 4.0f + static_cast<float>(i / 5) * 1.5f});
            o.GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});
            auto& instance = o.AddComponent<ModelInstance>();
            instance.m_model = model.get();
            instance.Build();
            auto& animator = o.AddComponent<Animator>();
            animator.controller = controller.get();
            animators.push_back(&animator);
        }
    }
    // Every 0.35 s of animation each character starts a fade, so most frames blend two clips.
    void Step(float dt, int frame) {
        for (Animator* a : animators) {
            // Ten frames of 1/30 s make a third of a second between flips, and a fade takes 0.25
            // s, so each one ends before the next begins. Frame 0 flips too, which starts the
            // first fade at once.
            if (frame % 10 == 0) a->SetBool("run", !a->GetBool("run"));
            // Advances the animator directly instead of stepping the world, which keeps physics
            // and drawing out of the sampling figures.
            a->Advance(dt);
        }
    }
};

void BM_SampleAndFadeOneCharacter(benchmark::State& state) {
    Characters c(1);
    if (!c.model) return state.SkipWithError("no monster model");
    int frame = 0;
    for (auto _ : state) c.Step(1.0f / 30.0f, frame++);
    state.counters["joints"] = static_cast<double>(c.model->skins.empty() ? 0 : c.model->skins[0].joints.size());
}
BENCHMARK(BM_SampleAndFadeOneCharacter)->Unit(benchmark::kMicrosecond);

void BM_SampleAndFadeFortyJoints(benchmark::State& state) {
    Characters c(1, FortyJointFigure());
    if (!c.model) return state.SkipWithError("the 40-joint figure did not load");
    int frame = 0;
    for (auto _ : state) c.Step(1.0f / 30.0f, frame++);
    // The figure is built without a skin, so its nodes are counted instead of skin joints.
    state.counters["joints"] = static_cast<double>(c.model->nodes.size());
}
BENCHMARK(BM_SampleAndFadeFortyJoints)->Unit(benchmark::kMicrosecond);

// The floor: the same keys of both clips interpolated and mixed with glm,
// written to a plain array, with nothing of ours around them. Arg 0: the
// monster; 1: the 40-joint figure.
void BM_FloorSampleAndFade(benchmark::State& state) {
    const auto model = state.range(0) ? FortyJointFigure() : LoadMonster();
    if (!model) return state.SkipWithError("no model");
    // These are the clip names the controller's states play, so the floor works on the same keys
    // as the animator. Both clips must exist in the model.
    const AnimationClip& walk = *model->FindAnimation("walk");
    const AnimationClip& run = *model->FindAnimation("run");
    // Sized once, before timing, so the loop itself allocates nothing.
    std::vector<Vector4> a(walk.channels.size()), b(run.channels.size());
    float t = 0.0f;
    for (auto _ : state) {
        // Wrapped by the walk's length and used for both clips; if the run is shorter, its
        // channels hold their last key.
        t = std::fmod(t + 1.0f / 30.0f, walk.length);
        auto sample = [](const AnimationChannel& c, float time) {
            const auto& k = c.times;
            if (time <= k.front()) return c.values.front();
            // With the test before it, this leaves only times strictly inside the keys, so the
            // search below finds a key on either side and i + 1 stays in range.
            if (time >= k.back()) return c.values.back();
            // upper_bound gives the first key later than time, and one back is the key at or
            // before it. With keys every 1/30 s and time 0.05, it finds key 2, so i = 1 and u =
            // 0.5.
            const size_t i = static_cast<size_t>(std::upper_bound(k.begin(), k.end(), time) - k.begin()) - 1;
            const float u = (time - k[i]) / (k[i + 1] - k[i]);
            // Rotations are interpolated along the arc so they stay unit quaternions; the other
            // channels are mixed component by component.
            if (c.path == ChannelPath::Rotation) return FromQuaternion(glm::slerp(ToQuaternion(c.values[i]), ToQuaternion(c.values[i + 1]), u));
            return glm::mix(c.values[i], c.values[i + 1], u);
        };
        for (size_t i = 0; i < a.size(); ++i) a[i] = sample(walk.channels[i], t);
        for (size_t i = 0; i < b.size(); ++i) b[i] = sample(run.channels[i], t);
        // Channels are paired by index, and the smaller count bounds the loop when the clips
        // differ. The fixed half weight means every iteration pays for a blend, while the animator
        // also has frames between fades.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) a[i] = glm::mix(a[i], b[i], 0.5f);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_FloorSampleAndFade)->ArgName("forty")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SampleTwentyCharacters(benchmark::State& state) {
    Characters c(20);
    if (!c.model) return state.SkipWithError("no monster model");
    int frame = 0;
    // One iteration is a frame of all twenty, so divide by twenty to compare with the single
    // character. They flip on the same frame and therefore fade together.
    for (auto _ : state) c.Step(1.0f / 30.0f, frame++);
}
BENCHMARK(BM_SampleTwentyCharacters)->Unit(benchmark::kMicrosecond);

void BM_DrawTwentyCharacters(benchmark::State& state) {
    // The window comes first and the world lives in the inner block, so the world and its renderer
    // are gone before the GL context is.
    BenchWindow window;
    if (!window.Why().empty()) return state.SkipWithError(window.Why().c_str());
    {
        Characters c(20);
        if (!c.model) return state.SkipWithError("no monster model");
        Input::SetScreenSize({1280, 720});
        c.world.CreateObject("Settings").AddComponent<RenderSettings>();
        SceneObject& eye = c.world.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0.0f, 1.6f, -2.0f});
        eye.AddComponent<Camera>();
        auto& lamp = c.world.CreateObject("Lamp", &eye.GetTransform()).AddComponent<Light>();
        lamp.m_type = LightType::Spot;
        lamp.m_intensity = 10.0f;
        GLRenderer& renderer = c.world.Service<GLRenderer>();
        double cpu = 0.0;
        int frame = 0;
        for (auto _ : state) {
            // Only the parameter is flipped here. Time moves through the world's step below, so
            // Characters::Step, which calls Advance itself, is not used.
            if (frame++ % 10 == 0)
                for (Animator* a : c.animators) a->SetBool("run", !a->GetBool("run"));
            c.world.Step(1.0f / 30.0f);
            cpu += renderer.LastRenderMilliseconds();
            // Waits until GL has finished the frame; without it the iteration could end with
            // drawing still queued, and the wall time would miss it.
            glFinish();
        }
        // Average per frame; the max keeps the divisor from being zero.
        state.counters["render_cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
}
// Wall time is what counts here, since drawing may run outside the benchmark thread and its CPU
// time would leave that out.
BENCHMARK(BM_DrawTwentyCharacters)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player's sandbox as the game shows it: textured floors and walls, a
// table, two bulbs and the lamp, both shadow maps, the HUD.
void BM_DrawSandbox(benchmark::State& state) {
    BenchWindow window;
    if (!window.Why().empty()) return state.SkipWithError(window.Why().c_str());
    {
        World world;
        Input::SetScreenSize({1280, 720});
        if (!world.Service<SceneLoader>().LoadNow("PlayerSandbox")) return state.SkipWithError("no sandbox scene");
        // Written to every light in the scene, so argument 1 also turns shadows on for lights that
        // were saved without them. The two runs differ only in this flag, and their difference is
        // the price of the shadow maps.
        for (Light* light : world.Service<RenderWorld>().Lights()) light->m_shadows = state.range(0) != 0;
        GLRenderer& renderer = world.Service<GLRenderer>();
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 30.0f); // uploads
        double cpu = 0.0;
        for (auto _ : state) {
            world.Step(1.0f / 30.0f);
            cpu += renderer.LastRenderMilliseconds();
            glFinish();
        }
        state.counters["render_cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
}
BENCHMARK(BM_DrawSandbox)->ArgName("shadows")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level's worth: 3,000 renderers over 40 meshes and 20 materials in a
// 60 x 50 grid, the camera inside it, a lamp and a bulb with their shadow
// maps. render_cpu_ms is the CPU time of culling and submission (the
// software GPU's work is in the wall time).
void BM_DrawThreeThousand(benchmark::State& state) {
    BenchWindow window;
    if (!window.Why().empty()) return state.SkipWithError(window.Why().c_str());
    {
        World world;
        Input::SetScreenSize({1280, 720});
        world.CreateObject("Settings").AddComponent<RenderSettings>();
        std::vector<std::shared_ptr<Mesh>> meshes;
        for (int m = 0; m < 40; ++m) {
            const Mesh& shape = PrimitiveMesh(m % 2 ? PrimitiveShape::Box : PrimitiveShape::Cylinder);
            // A copy for each mesh, because the vertices are scaled in place and the primitive is
            // shared. Widths run from 0.3 to 0.69 of the shape, which gives forty separate meshes
            // from two shapes.
            auto mesh = std::make_shared<Mesh>();
            mesh->vertices = shape.vertices;
            mesh->indices = shape.indices;
            mesh->normals = shape.normals;
            mesh->uvs = shape.uvs;
            for (Vector3& v : mesh->vertices) v *= Vector3(0.3f + 0.01f * static_cast<float>(m), 0.5f, 0.3f);
            meshes.push_back(mesh);
        }
        std::vector<std::shared_ptr<Material>> materials;
        for (int m = 0; m < 20; ++m) {
            auto material = std::make_shared<Material>();
            material->m_color = Color(0.2f + 0.03f * static_cast<float>(m), 0.4f, 0.5f, 1.0f);
            materials.push_back(material);
        }
        for (int i = 0; i < 3000; ++i) {
            SceneObject& o = world.CreateObject("Prop");
            // x runs from -30 to 29 and z from -5 to 44. Prop 125 is column 5 of row 2, at x =
            // -25, z = -3.
            o.GetTransform().SetPosition({static_cast<float>(i % 60) - 30.0f, 0.5f, static_cast<float>(i / 60) - 5.0f});
            auto& r = o.AddComponent<MeshRenderer>();
            r.m_mesh = meshes[static_cast<size_t>(i) % meshes.size()].get();
            // 7 and 20 share no factor, so all twenty materials come up, and neighbours in
            // creation order differ in both mesh and material. The pair repeats every 40 props (1
            // and 41 both get mesh 1 and material 7), so there are 40 distinct pairs with 75 props
            // each.
            r.SetMaterial(materials[static_cast<size_t>(i * 7) % materials.size()].get());
        }
        SceneObject& eye = world.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0.0f, 1.6f, -8.0f});
        // From z = -8 the far plane reaches z = 32, so the last twelve rows, z = 33 to 44, lie
        // beyond it and give culling something to reject.
        eye.AddComponent<Camera>().m_farClipPlane = 40.0f;
        auto& lamp = world.CreateObject("Lamp", &eye.GetTransform()).AddComponent<Light>();
        lamp.m_type = LightType::Spot;
        lamp.m_intensity = 10.0f;
        SceneObject& bulb = world.CreateObject("Bulb");
        bulb.GetTransform().SetPosition({0.0f, 3.0f, 2.0f});
        bulb.AddComponent<Light>();
        GLRenderer& renderer = world.Service<GLRenderer>();
        // First-use work is done in these frames, before timing starts, so it doesn't weigh on the
        // average.
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 30.0f); // uploads
        double cpu = 0.0;
        for (auto _ : state) {
            world.Step(1.0f / 30.0f);
            cpu += renderer.LastRenderMilliseconds();
            glFinish();
        }
        state.counters["render_cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    }
}
BENCHMARK(BM_DrawThreeThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
