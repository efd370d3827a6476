// The main thread's share of the two services. A fetch of the remote
// settings runs against a real HTTP server on this machine; what the main
// thread pays is the call that starts it and the frame that delivers it.
// Frames step while a 64 KB document downloads, and the longest one is
// reported. Ads notifications go from the worker to a handler within a frame.
#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"
#include "engine/services/HouseAds.h"
#include "engine/services/RemoteSettings.h"
#include "tests/support/SettingsServer.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Start + the delivering frame of one fetch of a 64 KB document, main thread only.
void BM_FetchMainThreadCost(benchmark::State& state) {
    Testing::SettingsServer server;
    Testing::TempFolder cache;
    Engine::World world;
    auto& settings = world.Service<Engine::RemoteSettings>();
    settings.SetProjectUrl(server.Url("/sized/65536"));
    settings.SetCacheFolder(cache.Path());
    double worstFrame = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        settings.StartFetch();
        double mainThread = Seconds(Clock::now() - start);
        while (settings.FetchesInFlight() > 0) {
            const auto frameStart = Clock::now();
            world.Step(kFrame);
            const double frame = Seconds(Clock::now() - frameStart);
            worstFrame = std::max(worstFrame, frame);
            if (settings.FetchesInFlight() == 0) mainThread += frame; // the frame that delivered it
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(mainThread);
    }
    state.counters["longest_frame_ms"] = worstFrame * 1e3;
}
BENCHMARK(BM_FetchMainThreadCost)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The longest frame of a game at 30 frames a second while 64 KB fetches run.
void BM_LongestFrameDuringFetch(benchmark::State& state) {
    Testing::SettingsServer server;
    Testing::TempFolder cache;
    Engine::World world;
    auto& settings = world.Service<Engine::RemoteSettings>();
    settings.SetProjectUrl(server.Url("/sized/65536"));
    settings.SetCacheFolder(cache.Path());
    double worst = 0.0;
    for (auto _ : state) {
        settings.StartFetch();
        double longest = 0.0;
        while (settings.FetchesInFlight() > 0) {
            const auto start = Clock::now();
            world.Step(kFrame);
            longest = std::max(longest, Seconds(Clock::now() - start));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        worst = std::max(worst, longest);
        state.SetIterationTime(longest);
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_LongestFrameDuringFetch)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

// From a worker thread's post to the handler running: frames and time.
void BM_NotificationDelivery(benchmark::State& state) {
    Engine::World world;
    auto& queue = world.Service<Engine::MainThreadQueue>();
    auto poster = queue.MakePoster();
    int64_t maxFrames = 0;
    for (auto _ : state) {
        bool handled = false;
        Clock::time_point posted, ran;
        std::thread worker([&] {
            posted = Clock::now();
            poster.Post([&] {
                ran = Clock::now();
                handled = true;
            });
        });
        worker.join();
        int64_t frames = 0;
        while (!handled) {
            world.Step(kFrame);
            ++frames;
        }
        maxFrames = std::max(maxFrames, frames);
        state.SetIterationTime(Seconds(ran - posted));
    }
    state.counters["max_frames"] = static_cast<double>(maxFrames);
}
BENCHMARK(BM_NotificationDelivery)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// An ads load with no latency: request to the loaded handler, in frames.
void BM_AdLoadToHandler(benchmark::State& state) {
    Engine::World world;
    auto& ads = world.Service<Engine::HouseAds::Service>();
    Engine::HouseAds::UnitConfig unit;
    unit.latencySeconds = 0.0;
    unit.creatives = {{"ads/interstitial_donors.png", ""}};
    ads.SetUnit("bench", unit);
    int64_t maxFrames = 0;
    for (auto _ : state) {
        auto ad = std::make_shared<Engine::HouseAds::InterstitialAd>("bench");
        bool loaded = false;
        ad->OnAdLoaded.Add([&] { loaded = true; });
        const auto start = Clock::now();
        ad->LoadAd({});
        int64_t frames = 0;
        while (!loaded) {
            world.Step(kFrame);
            ++frames;
        }
        state.SetIterationTime(Seconds(Clock::now() - start));
        maxFrames = std::max(maxFrames, frames);
    }
    state.counters["max_frames"] = static_cast<double>(maxFrames);
}
BENCHMARK(BM_AdLoadToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
