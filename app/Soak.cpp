// `nodreth soak`: plays scenario files over and over in one process, headless
// at their fixed frame time and as fast as it runs, and prints one JSON line
// per loop with the resident memory and what the engine holds, so that a
// long run shows whether anything grows. tools/soak.sh reads the lines.
#include "app/Options.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/EngineCounts.h"
#include "engine/core/LoadError.h"
#include "engine/platform/Platform.h"
#include "engine/scenario/Scenario.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace App {

int RunSoak(const Options& options) {
    std::vector<Engine::Scenario::File> files(options.files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        Engine::ErrorList errors;
        if (!Engine::Scenario::Read(options.files[i], files[i], errors)) {
            for (const Engine::LoadError& e : errors.Errors()) std::fprintf(stderr, "%s\n", e.Format().c_str());
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "nodreth soak: name the scenario files to loop\n");
        return 2;
    }
    // The scenarios' traces are not what a soak watches; their failures are.
    Engine::Scenario::TraceWriter trace("/dev/null");
    Engine::Platform::SetHeadless(true);
    const auto begun = std::chrono::steady_clock::now();
    double gameSeconds = 0.0;
    for (int loop = 1; loop == 1 || gameSeconds < options.soakHours * 3600.0; ++loop) {
        std::string line = "{\"loop\": " + std::to_string(loop) + ", \"scenarios\": [";
        for (size_t i = 0; i < files.size(); ++i) {
            Engine::World world;
            trace.Attach(world);
            const int code = Engine::Scenario::Run(world, files[i], options.files[i]);
            Engine::Platform::ResetSystemLanguage();
            gameSeconds += world.GetClock().unscaledTime;
            line += std::string(i ? ", " : "") + "{\"file\": \"" + options.files[i] + "\", \"code\": " +
                    std::to_string(code) + ", \"counts\": " + Engine::ToJson(Engine::CountEverything(world)) + "}";
            if (code != 0) {
                std::fprintf(stderr, "nodreth soak: %s failed in loop %d (exit code %d)\n", options.files[i].c_str(), loop, code);
                std::printf("%s]}\n", line.c_str());
                return 1;
            }
        }
        // Between worlds nothing of a scene should be left: what stays is the process's own.
        Engine::World empty;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        const long long rss = Engine::ResidentKilobytes();
        // The same after the allocator hands its freed pages back: what the
        // program itself still holds, without the arenas' spare pages.
        Engine::TrimHeap();
        const long long trimmed = Engine::ResidentKilobytes();
        std::printf("%s], \"gameSeconds\": %.1f, \"wallSeconds\": %.1f, \"rssKb\": %lld, \"rssTrimmedKb\": %lld, "
                    "\"heapKb\": %lld, \"between\": %s}\n",
                    line.c_str(), gameSeconds, wall, rss, trimmed, static_cast<long long>(Engine::HeapInUseKilobytes()),
                    Engine::ToJson(Engine::CountEverything(empty)).c_str());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace App
