// Costs of the media layers against their budgets: 100 animators in one
// frame (under 20 us), 32 sources mixed for a second of sound (at least 200x
// faster than real time), one preference write with its flush to disk
// (under 2 ms).
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Event target for the walkers. The handler only counts, so the time measured is the animator's
// own work and the cost of delivering the event.
class BenchFootsteps : public Engine::Component {
public:
    int steps = 0;
    void MakeFeetSound() { ++steps; }
};

} // namespace

// The registered string has to match the "function" entries of the Walk events in
// WalkerController; rename one and the other must follow.
NODRETH_COMPONENT(BenchFootsteps) { type.Method("MakeFeetSound", &BenchFootsteps::MakeFeetSound); }

namespace {

// Of these conditions only "walking" holds by default, and the benchmark sets no parameter, so
// every walker stays in Walk. That keeps root motion running, with two footsteps per 1.1 s loop at
// 0.2 and 0.75, which is 0.55 s apart, half a loop.
const char* WalkerController = R"({
  "parameters": [{"name": "walking", "type": "Bool", "default": true}, {"name": "run2", "type": "Bool"},
                 {"name": "attack", "type": "Trigger"}, {"name": "idle", "type": "Trigger"}],
  "defaultState": "Walk",
  "states": [
    {"name": "Idle", "length": 2, "loop": true},
    {"name": "Walk", "length": 1.1, "loop": true, "rootMotion": {"velocity": [0, 0, 1.5], "turnRate": 3},
     "events": [{"time": 0.2, "function": "MakeFeetSound"}, {"time": 0.75, "function": "MakeFeetSound"}]},
    {"name": "Run", "length": 0.7, "loop": true, "rootMotion": {"velocity": [0, 0, 4]}},
    {"name": "Attack", "length": 1.2}
  ],
  "transitions": [
    {"from": "Any", "to": "Idle", "conditions": [{"parameter": "idle"}]},
    {"from": "Any", "to": "Attack", "conditions": [{"parameter": "attack"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walking", "mode": "IfNot"}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "run2"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1}
  ]
})";

void BM_AnimatorFrame100(benchmark::State& state) {
    Engine::World world;
    auto controller = std::make_shared<Engine::AnimatorController>();
    std::string error;
    if (!controller->Read(nlohmann::json::parse(WalkerController), error)) state.SkipWithError(error.c_str());
    for (int i = 0; i < 100; ++i) {
        auto& o = world.CreateObject("Walker" + std::to_string(i));
        o.AddComponent<BenchFootsteps>();
        auto& a = o.AddComponent<Engine::Animator>();
        // All hundred animators share one controller through a raw pointer; the local shared_ptr
        // has to outlive the timed frames.
        a.controller = controller.get();
        a.applyRootMotion = true;
        // Speeds run from 0.5 to 1.49, so a loop lasts from 2.2 s down to about 0.74 s. The
        // walkers drift apart and their footsteps spread over the frames instead of landing
        // together.
        a.speed = 0.5f + 0.01f * static_cast<float>(i);
    }
    // One untimed frame first, so that start-up work stays out of the measurement.
    world.Step(1.0f / 30);
    for (auto _ : state) world.Step(1.0f / 30);
    state.SetLabel("one frame of 100 walking animators (budget 20 us)");
}
BENCHMARK(BM_AnimatorFrame100)->Unit(benchmark::kMicrosecond);

void BM_Mix32SourcesOneSecond(benchmark::State& state) {
    Engine::World world;
    auto& mixer = world.Service<Engine::AudioMixer>();
    std::vector<std::shared_ptr<Engine::AudioClip>> clips;
    for (int i = 0; i < 32; ++i) {
        // Rates go round in threes and channels in twos, so all six pairings occur: 11 sources at
        // 44100, 11 at 22050 and 10 at 48000.
        const int rate = i % 3 == 0 ? 44100 : (i % 3 == 1 ? 22050 : 48000);
        const int channels = 1 + i % 2;
        // Two seconds of interleaved samples, so a stereo clip needs twice the floats of a mono
        // one.
        std::vector<float> samples(static_cast<size_t>(rate) * 2 * static_cast<size_t>(channels));
        for (size_t s = 0; s < samples.size(); ++s) samples[s] = 0.1f * std::sin(0.001f * static_cast<float>(s * (i + 1)));
        clips.push_back(Engine::AudioClip::FromSamples("clip" + std::to_string(i), rate, channels, std::move(samples)));
        auto& source = world.CreateObject("Source" + std::to_string(i)).AddComponent<Engine::AudioSource>();
        // The source gets a raw pointer; the clips vector holds the owner for as long as mixing
        // goes on.
        source.clip = clips.back().get();
        source.loop = true;
        source.volume = 0.5f;
        source.Play();
    }
    std::vector<int16_t> block(1024 * Engine::AudioMixer::OutputChannels);
    for (auto _ : state) {
        // One iteration mixes exactly one second. At 48000 frames that is 46 full blocks of 1024
        // and a last one of 896, which the min cuts to size.
        for (int done = 0; done < Engine::AudioMixer::OutputFrequency; done += 1024) {
            mixer.Mix(block.data(), std::min(1024, Engine::AudioMixer::OutputFrequency - done));
            benchmark::DoNotOptimize(block.data());
        }
    }
    // Seconds of sound mixed per second of work: the real-time factor (budget 200).
    state.counters["realtime_factor"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("32 sources, 1 s of 48 kHz stereo");
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Unit(benchmark::kMillisecond);

void BM_PreferenceWrite(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/nodreth-bench-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer;
    // afterwards folder holds the real name.
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        // The inner block ends the store's life before its folder is deleted.
        Engine::PreferenceStore store(folder);
        store.Load({{"CameraSensX", 20}, {"CameraSensY", 20}, {"PlayerBreathings", 1}, {"IntoMainMenu", 1}});
        int32_t value = 0;
        // The value runs 1, 2, up to 99, then 0, so no call repeats the value before it and each
        // one is a real change.
        for (auto _ : state) store.SetInt("CameraSensX", ++value % 100);
    }
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing; the result is ignored,
    // and at worst a temporary folder stays behind.
    std::filesystem::remove_all(folder, ignored);
    state.SetLabel("atomic replace with fsync (budget 2 ms)");
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
