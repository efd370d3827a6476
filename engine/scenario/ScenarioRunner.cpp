// Runs a read scenario: applies the device, loads the first scene and
// drives the frames, running each step once it is due. The platform's main
// loop calls the frames, on a desktop and in a browser alike.
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Session.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"

#include <cassert>
#include <cstdio>
#include <optional>

namespace Engine::Scenario {

// What a run holds while it lasts, in the order it is put back (last first).
struct Runner::State {
    State(World& w, const File& f, std::string name, FrameDriver d)
        : world(w), file(f), driver(std::move(d)), context(w) {
        context.fileName = std::move(name);
    }
    World& world;
    const File& file;
    FrameDriver driver;
    // Whatever the device and the steps change is put back as the run ends.
    std::optional<Session> session{std::in_place};
    Context context;
    // The run keeps every line of its world for `expect` to count, and
    // passes it on; the world's trace is as it was once the run ends.
    struct TraceBack {
        explicit TraceBack(World& w) : world(w), sink(Trace::GetSink(w)) {}
        TraceBack(const TraceBack&) = delete;
        TraceBack& operator=(const TraceBack&) = delete;
        World& world;
        Trace::Sink sink;
        ~TraceBack() {
            Trace::SetSink(world, sink);
            Trace::SetClassEvents(world, false);
        }
    };
    std::optional<TraceBack> traceBack;
    size_t next = 0; // the first step not run yet
    bool ended = false;
    int code = 0;

    bool Begin();
    bool RunDueSteps();
    void End(int exitCode);
    int Outcome();
};

bool Runner::State::Begin() {
    context.frameTime = 1.0f / static_cast<float>(world.TargetFrameRate());
    traceBack.emplace(world);
    Trace::SetSink(world, [this, previousSink = traceBack->sink](const nlohmann::json& line) {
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
            Log::Error(context.fileName + ": " + JsonKey("device", key) + ": " + error);
            End(2);
            return false;
        }
    }
    if (!loader.LoadNow(file.scene)) {
        End(1);
        return false;
    }
    return true;
}

// Runs every step that is due now; false when one failed (the run has ended).
bool Runner::State::RunDueSteps() {
    const Detail::Registry& r = Detail::TheRegistry();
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
            Log::Error(context.fileName + ": " + step.where + " (" + step.kind + "): " + error);
            End(1);
            return false;
        }
        ++next;
    }
    return true;
}

// 0, or 1 when any expectation failed.
int Runner::State::Outcome() {
    if (context.failedExpectations == 0) return 0;
    Log::Error(context.fileName + ": " + std::to_string(context.failedExpectations) + " expectation" +
               (context.failedExpectations == 1 ? "" : "s") + " failed");
    return 1;
}

void Runner::State::End(int exitCode) {
    if (ended) return;
    ended = true;
    code = exitCode;
    traceBack.reset();
    session.reset();
}

Runner::Runner(World& world, const File& file, std::string fileName, FrameDriver driver)
    : m_state(std::make_unique<State>(world, file, std::move(fileName), std::move(driver))) {
    m_state->Begin();
}

Runner::~Runner() { m_state->End(m_state->code); }

bool Runner::Ended() const { return m_state->ended; }

int Runner::Code() const { return m_state->code; }

bool Runner::Frame() {
    State& s = *m_state;
    if (s.ended) return false;
    for (;;) {
        if (!s.RunDueSteps()) return false;
        const bool finished = s.context.stop || (s.next == s.file.steps.size() && !s.context.hold);
        if (finished || s.world.QuitRequested()) {
            s.End(s.Outcome());
            return false;
        }
        if (s.context.hold && s.context.hold()) {
            s.context.hold = nullptr;
            // With steps left they run now; at the end one more frame lets
            // what the hold did at its release (a tap's lift) be seen.
            if (s.next < s.file.steps.size()) continue;
        }
        break;
    }
    if (s.driver) {
        if (!s.driver(s.world, s.context.frameTime)) {
            s.End(s.Outcome());
            return false;
        }
    } else {
        s.world.Step(s.context.frameTime);
    }
    return true;
}

int Run(World& world, const File& file, const std::string& fileName, const FrameDriver& driver) {
    Runner run(world, file, fileName, driver);
    while (run.Frame()) {
    }
    return run.Code();
}

// ---- A file under the main loop ------------------------------------------------------

namespace {
// Everything a played file holds until its last frame: a browser's loop
// returns before the first one.
struct Played {
    File file;
    std::string path, tracePath;
    std::unique_ptr<TraceWriter> writer;
    std::unique_ptr<World> world;
    std::unique_ptr<Runner> runner;
    std::function<void(int)> finished;
};
} // namespace

void PlayFile(const std::string& path, const std::string& tracePath, PlayOptions options,
              std::function<void(int code)> finished) {
    auto play = std::make_shared<Played>();
    play->path = path;
    play->tracePath = tracePath;
    play->finished = std::move(finished);
    ErrorList errors;
    if (!Read(path, play->file, errors)) {
        for (const LoadError& e : errors.Errors()) std::fprintf(stderr, "%s\n", e.Format().c_str());
        play->finished(2);
        return;
    }
    play->writer = std::make_unique<TraceWriter>(tracePath);
    if (!play->writer->Ok()) {
        std::fprintf(stderr, "nodreth: cannot write the trace to '%s'\n", tracePath.c_str());
        play->finished(2);
        return;
    }
    play->world = std::make_unique<World>();
    play->writer->Attach(*play->world);
    if (options.prepare) options.prepare(*play->world);
    play->runner = std::make_unique<Runner>(*play->world, play->file, path, std::move(options.driver));

    Platform::MainLoop loop;
    loop.frame = [play] { return play->runner->Frame(); };
    if (options.paced) loop.framesPerSecond = [play] { return play->world->TargetFrameRate(); };
    else loop.framesPerSecond = [] { return 0; };
    loop.finished = [play] {
        int code = play->runner->Code();
        play->runner.reset();
        play->world.reset();
        Platform::ResetSystemLanguage();
        std::string why;
        if (!play->writer->Finish(why)) {
            std::fprintf(stderr, "nodreth: the trace could not be written to '%s': %s\n",
                         play->tracePath.empty() ? "-" : play->tracePath.c_str(), why.c_str());
            if (code == 0) code = 2;
        }
        play->writer.reset();
        play->finished(code);
    };
    Platform::RunMainLoop(std::move(loop));
}

int RunFile(const std::string& path, const std::string& tracePath, PlayOptions options) {
    int code = -1;
    PlayFile(path, tracePath, std::move(options), [&code](int c) { code = c; });
    assert(code >= 0 && "RunFile under a main loop that returns before the run is over? Use PlayFile");
    return code;
}

} // namespace Engine::Scenario
