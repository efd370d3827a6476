// The remote-settings document from both places it comes from: the body a
// server answers (NODRETH_FUZZ_CACHE unset) and the cache file an earlier
// run left (set), read as a run without network reads it. Every setting is then asked for as each kind the game asks.
#include "fuzz/FuzzSupport.h"

#include "engine/core/World.h"
#include "engine/services/RemoteSettings.h"

#include <chrono>
#include <thread>

namespace {

void AskEveryWay(const Engine::RuntimeConfig& config) {
    for (const auto& [key, value] : config.All()) {
        config.GetInt(key, 1);
        config.GetFloat(key, 1.0f);
        config.GetBool(key, true);
        config.GetString(key, "x");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzz::Quiet quiet;
#ifndef NODRETH_FUZZ_CACHE
    Engine::RuntimeConfig::Values values;
    std::string error;
    if (Engine::RuntimeConfig::Parse(std::string_view(reinterpret_cast<const char*>(data), size), values, error))
        AskEveryWay(Engine::RuntimeConfig(std::move(values)));
#else
    static Fuzz::Sandbox sandbox(false);
    sandbox.Put(std::string("fuzz/") + Engine::RemoteSettings::CacheFileName, data, size);
    Engine::World world;
    auto& settings = world.Service<Engine::RemoteSettings>();
    settings.SetCacheFolder((sandbox.Root() / "fuzz").string());
    settings.StartFetch(); // no URL: the cache or the defaults answer
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (settings.FetchesInFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
        world.Step(1.0f / 30.0f);
        if (settings.FetchesInFlight() > 0) std::this_thread::yield();
    }
    if (settings.FetchesInFlight() > 0) std::abort(); // a fetch that never completes is a hang
    AskEveryWay(settings.AppConfig());
#endif
    return 0;
}
