// Headless runs: no window, no audio device. With --scenario the run is
// driven by a scenario file and prints its trace; otherwise it loads the
// start scene (or --scene) and runs --frames frames.
#include "app/Options.h"
#include "app/RenderDemo.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/scenario/FrameTimes.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace App {

int RunHeadless(const Options& options) {
    if (!options.scenario.empty()) {
        if (options.frameTimes.empty()) return Engine::Scenario::RunFile(options.scenario, options.trace);
        Engine::Scenario::FrameTimes times;
        Engine::Scenario::PlayOptions play;
        play.driver = times.Driver();
        const int code = Engine::Scenario::RunFile(options.scenario, options.trace, std::move(play));
        std::ofstream out(options.frameTimes);
        out << times.Summary().dump() << "\n";
        if (!out.flush()) {
            std::fprintf(stderr, "nodreth: cannot write the frame times to '%s'\n", options.frameTimes.c_str());
            return code == 0 ? 2 : code;
        }
        return code;
    }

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
        if (trace) trace->Attach(world);
        world.SetDeterministic(true);
        auto& loader = world.Service<Engine::SceneLoader>();
        // The same first scene as a windowed run; the demo room is built in code.
        const std::string first = options.scene.empty() ? kStartScene : options.scene;
        if (first == kRenderDemoScene) {
            BuildRenderDemo(world);
        } else if (!loader.LoadNow(first)) {
            std::fprintf(stderr, "nodreth: cannot open scene '%s' (the log above says why)\n", first.c_str());
            code = 1;
        }
        const int frames = options.frames < 0 ? 1 : options.frames;
        for (int i = 0; i < frames && code == 0 && !world.QuitRequested(); ++i)
            world.Step(1.0f / static_cast<float>(world.TargetFrameRate()));
    }
    std::string why;
    if (trace && !trace->Finish(why)) {
        std::fprintf(stderr, "nodreth: the trace could not be written to '%s': %s\n", options.trace.c_str(), why.c_str());
        return code == 0 ? 2 : code;
    }
    return code;
}

} // namespace App
