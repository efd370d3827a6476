// Headless runs: no window, no audio device. With --scenario the run is
// driven by a scenario file and prints its trace; otherwise it loads the
// start scene (or --scene) and runs --frames frames.
#include "app/Options.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Platform.h"
#include "engine/scene/Scenario.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneLoader.h"

#include <filesystem>
#include <memory>

namespace App {

// The scene that holds the scene manager; it loads the main menu.
constexpr const char* kStartScene = "Start";

int RunHeadless(const Options& options) {
    if (!options.scenario.empty()) return Engine::Scenario::RunFile(options.scenario, options.trace);

    std::unique_ptr<Engine::Scenario::TraceWriter> trace;
    if (!options.trace.empty()) {
        trace = std::make_unique<Engine::Scenario::TraceWriter>(options.trace);
        if (!trace->Ok()) {
            Engine::Log::Error("cannot write the trace to '" + options.trace + "'");
            return 2;
        }
    }
    Engine::Platform::SetHeadless(true);
    int code = 0;
    {
        Engine::World world;
        auto& loader = world.Service<Engine::SceneLoader>();
        loader.SetDeterministic(true);
        std::string absolute, display, error;
        const bool haveStart = Engine::SceneFilePath(kStartScene, absolute, display, error) && std::filesystem::exists(absolute);
        if (!options.scene.empty()) {
            if (!loader.LoadNow(options.scene)) code = 1;
        } else if (haveStart) {
            if (!loader.LoadNow(kStartScene)) code = 1;
        } else {
            // A project without its start scene yet still runs, empty.
            Engine::Log::Info(std::string("no start scene (") + display + "): running an empty world");
        }
        const int frames = options.frames < 0 ? 1 : options.frames;
        for (int i = 0; i < frames && code == 0 && !world.QuitRequested(); ++i)
            world.Step(1.0f / static_cast<float>(world.TargetFrameRate()));
    }
    return code;
}

} // namespace App
