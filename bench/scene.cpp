// Scene loading costs: a generated scene of 2,000 objects, 5,000 components
// and 1,000 wired calls, read (worker side) and built (main thread) apart,
// and the longest frame while it loads in the background.
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/core/Session.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneTimer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace BenchScene {

// The component that fills the generated scene. Its fields are a number, a vector, an object
// reference and a list, so loading handles four kinds of value.
class Fixture final : public Engine::Component {
public:
    float m_intensity = 1.0f;
    Engine::Vector3 m_offset{0.0f};
    Engine::Ref<Engine::SceneObject> m_target;
    std::vector<float> m_steps;
};

} // namespace BenchScene

// These strings are the keys that GeneratedScene writes under "fields", so a renamed field has to
// change in both places.
NODRETH_COMPONENT(BenchScene::Fixture) {
    type.Field("m_intensity", &BenchScene::Fixture::m_intensity);
    type.Field("m_offset", &BenchScene::Fixture::m_offset);
    type.Field("m_target", &BenchScene::Fixture::m_target);
    type.Field("m_steps", &BenchScene::Fixture::m_steps);
}

namespace {

// GeneratedScene checks its totals against fixed numbers, so changing either constant alone aborts
// the program until those numbers are changed too.
constexpr int kRooms = 100;
constexpr int kObjectsPerRoom = 20; // 2,000 objects

// 100 rooms of 20 objects: each room root has a timer and a fixture, each of
// its 19 things two fixtures and every other thing a timer (5,000
// components); 500 timers wire 2 calls each (1,000).
std::string GeneratedScene() {
    using nlohmann::json;
    json objects = json::array();
    int components = 0, wired = 0;
    // A room comes to 50 components: 2 on its root, 38 fixtures on its 19 things and 10 timers on
    // the odd-numbered ones. A hundred rooms make 5,000.
    for (int r = 0; r < kRooms; ++r) {
        const std::string room = "Room" + std::to_string(r);
        json children = json::array();
        for (int i = 1; i < kObjectsPerRoom; ++i) {
            const std::string name = "Thing" + std::to_string(i);
            json comps = json::array();
            // Thing4 of Room7 gets intensity 2.0, offset (4, 0, 7) and the room root as its
            // target. The second fixture targets the thing itself and leaves the other fields out.
            comps.push_back({{"type", "BenchScene::Fixture"},
                             {"fields", {{"m_intensity", 0.5 * i}, {"m_offset", {i, 0, r}}, {"m_target", room}, {"m_steps", {1, 2, 3}}}}});
            comps.push_back({{"type", "BenchScene::Fixture"}, {"fields", {{"m_target", room + "/" + name}}}});
            components += 2;
            if (i % 2 == 1) {
                // An explicit array, because a default json value is null: a timer past the quota
                // then writes an empty list.
                json calls = json::array();
                // A room wires 20 calls, so the quota is used up with Room49, and the timers of
                // Room50 to Room99 have nothing to call.
                if (wired < 1000) {
                    calls.push_back({{"object", room + "/" + name}, {"type", "SceneObject"}, {"method", "SetActive"}, {"argument", true}});
                    calls.push_back({{"object", room}, {"type", "Engine::SceneTimer"}, {"method", "Restart"}});
                    wired += 2;
                }
                comps.push_back({{"type", "Engine::SceneTimer"}, {"fields", {{"m_delay", 1000.0}, {"m_onElapsed", calls}}}});
                ++components;
            }
            children.push_back({{"name", name}, {"transform", {{"position", {i, 0, 0}}}}, {"components", comps}});
        }
        objects.push_back({{"name", room},
                           {"transform", {{"position", {0, 0, r * 10}}}},
                           {"components", {{{"type", "Engine::SceneTimer"}, {"fields", {{"m_delay", 1000.0}}}},
                                           {{"type", "BenchScene::Fixture"}}}},
                           {"children", children}});
        components += 2;
    }
    // A plain check and not an assert, so it also stops a release build.
    if (components != 5000 || wired != 1000) std::abort(); // the scene this benchmark promises
    return json{{"objects", objects}}.dump();
}

struct Folder {
    Engine::Session session; // the assets folder goes back (and the cache is forgotten) with it
    std::filesystem::path root;
    Folder() {
        root = std::filesystem::temp_directory_path() / ("nodreth-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "scenes");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the assets root points at it.
        std::ofstream(root / "scenes/Generated.json") << GeneratedScene();
        std::ofstream(root / "scenes/Empty.json") << R"({"objects": []})";
        Engine::Assets::SetRoot(root.string());
    }
    ~Folder() { std::filesystem::remove_all(root); }
};

// Built on the first call and kept until the program ends. The benchmarks call it ahead of their
// loops, so writing the scene is not timed.
Folder& TheFolder() {
    static Folder f;
    return f;
}

void BM_ParseGeneratedScene(benchmark::State& state) {
    TheFolder();
    for (auto _ : state) {
        auto plan = Engine::ParseScene("Generated");
        if (!plan->errors.Empty()) state.SkipWithError(plan->errors.Errors().front().Format().c_str());
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_ParseGeneratedScene)->Unit(benchmark::kMillisecond);

void BM_BuildGeneratedScene(benchmark::State& state) {
    TheFolder();
    auto plan = Engine::ParseScene("Generated");
    Engine::World world;
    size_t objects = 0;
    for (auto _ : state) {
        Engine::SceneBuild build(world, plan);
        build.Run();
        if (!build.Errors().Empty()) state.SkipWithError(build.Errors().Errors().front().Format().c_str());
        // Counting and destroying the objects is not timed. Without the reset, the scene would be
        // destroyed at the end of the iteration, after the clock has restarted.
        state.PauseTiming();
        auto scene = build.TakeScene();
        objects = scene->Objects().size();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildGeneratedScene)->Unit(benchmark::kMillisecond);

// Read, build, bring to life and replace the running scene, all at once.
void BM_LoadGeneratedSceneNow(benchmark::State& state) {
    TheFolder();
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    for (auto _ : state) {
        if (!loader.LoadNow("Generated")) state.SkipWithError("load failed");
        // Off the clock, the empty scene takes the big one's place, so a later timed load does not
        // also pay for removing 2,000 objects.
        state.PauseTiming();
        loader.LoadNow("Empty");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGeneratedSceneNow)->Unit(benchmark::kMillisecond);

// The longest main-thread frame while the scene loads in the background.
void BM_LongestFrameDuringBackgroundLoad(benchmark::State& state) {
    TheFolder();
    double longest = 0.0, building = 0.0;
    int frames = 0;
    for (auto _ : state) {
        Engine::World world;
        auto& loader = world.Service<Engine::SceneLoader>();
        loader.LoadNow("Empty");
        auto op = loader.LoadAsync("Generated");
        frames = 0;
        // These start again with each iteration, so the counters describe the last of the five
        // loads and not the worst of them.
        longest = building = 0.0;
        while (!op->IsDone()) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(1.0f / 30.0f);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The last frame also brings the scene to life (every OnCreated and OnEnabled).
            if (!op->IsDone()) building = std::max(building, ms);
            // Frames of 3, 4 and 20 ms, with the load done in the third, give 4 for building and
            // 20 for longest.
            longest = std::max(longest, ms);
            ++frames;
            // Outside the measured span. It gives the worker time to run, and it also limits how
            // many frames are counted while the load is under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_build_ms"] = building;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LongestFrameDuringBackgroundLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
