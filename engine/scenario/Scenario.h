// Headless scenarios: a JSON file names the first scene, the device and a
// list of timed steps; running it prints the trace, one JSON object per
// line. The format, the step kinds and every trace line are described in
// docs/scenarios.md. Later layers add device settings, step kinds and
// things an `expect` step can read with RegisterDeviceKey, RegisterStep and
// RegisterExpectation.
//
// The code: ScenarioRegistry.cpp (the registry), ScenarioSteps.cpp and
// ScenarioExpect.cpp (the built-in steps), ScenarioReader.cpp (the file),
// ScenarioRunner.cpp (the run and the main loop that drives it),
// ScenarioTrace.cpp (the trace writer).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;
class SceneObject;

namespace Scenario {

// What a running step can reach.
struct Context {
    explicit Context(World& w) : world(w) {}
    World& world;
    float frameTime = 1.0f / 30.0f; // seconds of real time per frame
    bool stop = false;              // set to end the run after this step
    // Set by a step that must finish before later steps run (a scene load):
    // frames go on until it returns true.
    std::function<bool()> hold;
    // Finds an object by path across every loaded scene ("Canvas/Button"),
    // inactive ones included; an empty handle with `error` set.
    Ref<SceneObject> FindObject(const std::string& path, std::string& error) const;
    std::string fileName;  // the scenario file, for messages
    std::string stepWhere; // the running step: "steps[3]"
    // Every trace line of this run so far (an `expect` step counts them).
    std::vector<nlohmann::json> traceLines;
    int failedExpectations = 0; // the run ends with exit code 1 when any failed
};

// A device key ("language", "seed", ...): applied before the first scene
// loads. Return false with `error` set to refuse the file (exit code 2).
using DeviceHandler = std::function<bool(Context& context, const nlohmann::json& value, std::string& error)>;
// Checks a device value when the file is read, so `validate` refuses it too
// (exit code 2); it must not change anything.
using DeviceCheck = std::function<bool(const nlohmann::json& value, std::string& error)>;
// Checks a step's keys when the file is read (exit code 2 on failure).
using StepCheck = std::function<bool(const nlohmann::json& step, std::string& error)>;
// Runs a step; false with `error` set stops the run (exit code 1).
using StepHandler = std::function<bool(Context& context, const nlohmann::json& step, std::string& error)>;

// What an `expect` step naming `key` observes: sets `observed` (compared
// with the step's "value") and returns true, or false with `error` set when
// it cannot be read at all (exit code 1).
using ExpectReader = std::function<bool(Context& context, const nlohmann::json& step, nlohmann::json& observed,
                                        std::string& error)>;

void RegisterDeviceKey(const std::string& name, DeviceHandler handler, DeviceCheck check = {});
void RegisterStep(const std::string& kind, StepHandler run, StepCheck check = {});
// {"step": "expect", "<key>": ..., "value": ...}; the key's value must be a string.
void RegisterExpectation(const std::string& key, ExpectReader read);

// Bounds that keep every run finite: steps fall due within an hour of game
// time, and a frame is at least a millisecond.
inline constexpr double MaxSeconds = 3600.0;
inline constexpr int64_t MaxFrame = 216000; // an hour at 60 frames a second
inline constexpr double MinFrameTime = 0.001;

struct Step {
    double at = 0.0;  // seconds of unscaled time, or...
    int64_t frame = -1; // ...a frame count (-1: by time)
    std::string kind;
    nlohmann::json json;
    std::string where; // "steps[3]"
};

struct File {
    std::string scene;
    nlohmann::json device = nlohmann::json::object();
    std::vector<Step> steps;
    bool traceEvents = false; // "trace": ["events"]: class-wide event raises too
};

// Reads and checks a scenario file; every problem goes to `errors`.
bool Read(const std::string& path, File& out, ErrorList& errors);

// Steps the world one frame of `frameTime` seconds. Headless runs step the
// world directly; the window also polls its events, draws and presents.
// Returns false when the run must end (the window was closed).
using FrameDriver = std::function<bool(World& world, float frameTime)>;

// Writes a picture of what the player sees to `file`. The window installs
// one; without it a "screenshot" step is skipped with an information line.
using ScreenshotTaker = std::function<bool(const std::string& file, std::string& error)>;
void SetScreenshotTaker(ScreenshotTaker taker);

// One scenario run in `world` (fresh), a frame at a time, so that whoever
// calls the frame (a loop of ours, or the browser's animation frames) drives
// it. Making it applies the device and loads the first scene; each Frame()
// runs the steps that are due and steps the world once. Whatever the device
// and the steps change (the trace, headless, the language, the seed, the
// preference store...) is put back as the run ends.
//
//   Scenario::Runner run(world, file, path);
//   while (run.Frame()) {}
//   return run.Code();
class Runner {
public:
    // `file` and `world` outlive the runner.
    Runner(World& world, const File& file, std::string fileName, FrameDriver driver = {});
    ~Runner(); // ends a run that has not ended yet, putting back what it changed
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // One frame; false once the run has ended (then and afterwards).
    bool Frame();
    bool Ended() const;
    // The exit code once it has ended: 0 when it ran to its end, 1 when a
    // step or the first scene failed, 2 for a device it cannot apply.
    int Code() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Runs a scenario in `world` (fresh) to its end, frame after frame, and
// returns its exit code (see Runner).
int Run(World& world, const File& file, const std::string& fileName, const FrameDriver& driver = {});

struct PlayOptions {
    FrameDriver driver;                  // the window's frame; none: the world steps alone
    std::function<void(World&)> prepare; // fits the fresh world out first (a renderer)
    bool paced = false;                  // at the world's frame rate (a window); else as fast as it goes
};

// The whole run under the platform's main loop: reads `path`, sends the trace
// to `tracePath` ("" or "-": stdout), plays it in a fresh world and calls
// `finished` with the exit code (2 for a bad file, whose errors go to
// stderr). A desktop's loop returns once it is over; a browser's returns at
// once and `finished` runs from a later frame.
void PlayFile(const std::string& path, const std::string& tracePath, PlayOptions options,
              std::function<void(int code)> finished);

// PlayFile for a loop of ours, which returns once the run is over: returns its exit code.
int RunFile(const std::string& path, const std::string& tracePath, PlayOptions options = {});

// Writes a world's trace lines to a file or stdout, and logs as "log" lines,
// while it lives.
class TraceWriter {
public:
    explicit TraceWriter(const std::string& path); // "" or "-": stdout
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    bool Ok() const;
    // Writes `world`'s trace from now on (instead of the world before, if any).
    // The world may go first: log lines then come with no time.
    void Attach(World& world);
    // Flushes and closes the file: false, with `why` ("No space left on
    // device"), when any line of the run could not be written. A run whose
    // trace is lost has not done its job, whatever its steps said.
    bool Finish(std::string& why);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Scenario
} // namespace Engine
