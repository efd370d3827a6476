// Runs a read scenario: applies the device, loads the first scene and
// drives the frames, running each step once it is due.
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Session.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"

#include <cstdio>

namespace Engine::Scenario {

int Run(World& world, const File& file, const std::string& fileName, const FrameDriver& driver) {
    // Whatever the device and the steps change (the trace, headless, the
    // language, the seed, the preference store...) is put back as the run ends.
    Session session;
    Context context(world);
    context.fileName = fileName;
    context.frameTime = 1.0f / static_cast<float>(world.TargetFrameRate());
    // The run keeps every line of its world for `expect` to count, and
    // passes it on; the world's trace is as it was once the run ends.
    struct TraceBack {
        World& world;
        Trace::Sink sink = Trace::GetSink(world);
        ~TraceBack() {
            Trace::SetSink(world, sink);
            Trace::SetClassEvents(world, false);
        }
    } traceBack{world};
    Trace::SetSink(world, [&context, previousSink = traceBack.sink](const nlohmann::json& line) {
        context.traceLines.push_back(line);
        if (previousSink) previousSink(line);
    });
    if (file.traceEvents) Trace::SetClassEvents(world, true);
    Platform::SetHeadless(true);
    world.SetDeterministic(true);
    SceneLoader& loader = world.Service<SceneLoader>();
    const Detail::Registry& r = Detail::TheRegistry();
    for (const auto& [key, value] : file.device.items()) {
        std::string error;
        if (!r.device.at(key).apply(context, value, error)) {
            Log::Error(fileName + ": " + JsonKey("device", key) + ": " + error);
            return 2;
        }
    }
    if (!loader.LoadNow(file.scene)) return 1;

    size_t next = 0;
    for (;;) {
        while (next < file.steps.size() && !context.stop) {
            if (context.hold) {
                if (!context.hold()) break;
                context.hold = nullptr;
            }
            const Step& step = file.steps[next];
            const Clock& clock = world.GetClock();
            const bool due = step.frame >= 0 ? clock.frameCount >= step.frame : clock.unscaledTime + 1e-6 >= step.at;
            if (!due) break;
            std::string error;
            context.stepWhere = step.where;
            if (!r.steps.at(step.kind).run(context, step.json, error)) {
                Log::Error(fileName + ": " + step.where + " (" + step.kind + "): " + error);
                return 1;
            }
            ++next;
        }
        const bool finished = context.stop || (next == file.steps.size() && !context.hold);
        if (finished || world.QuitRequested()) break;
        if (context.hold && context.hold()) {
            context.hold = nullptr;
            // With steps left they run now; at the end one more frame lets
            // what the hold did at its release (a tap's lift) be seen.
            if (next < file.steps.size()) continue;
        }
        if (driver) {
            if (!driver(world, context.frameTime)) break;
        } else {
            world.Step(context.frameTime);
        }
    }
    if (context.failedExpectations > 0) {
        Log::Error(fileName + ": " + std::to_string(context.failedExpectations) + " expectation" +
                   (context.failedExpectations == 1 ? "" : "s") + " failed");
        return 1;
    }
    return 0;
}

int RunFile(const std::string& path, const std::string& tracePath, const FrameDriver& driver,
            const std::function<void(World&)>& prepare) {
    File file;
    ErrorList errors;
    if (!Read(path, file, errors)) {
        for (const LoadError& e : errors.Errors()) std::fprintf(stderr, "%s\n", e.Format().c_str());
        return 2;
    }
    TraceWriter writer(tracePath);
    if (!writer.Ok()) {
        std::fprintf(stderr, "nodreth: cannot write the trace to '%s'\n", tracePath.c_str());
        return 2;
    }
    int code = 0;
    {
        World world;
        writer.Attach(world);
        if (prepare) prepare(world);
        code = Run(world, file, path, driver);
    }
    Platform::ResetSystemLanguage();
    std::string why;
    if (!writer.Finish(why)) {
        std::fprintf(stderr, "nodreth: the trace could not be written to '%s': %s\n",
                     tracePath.empty() ? "-" : tracePath.c_str(), why.c_str());
        return code == 0 ? 2 : code;
    }
    return code;
}

} // namespace Engine::Scenario
