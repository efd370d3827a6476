// Scenario runs end to end: the real executable, the sample scene, the trace.
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Session.h"
#include "engine/core/Trace.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenario/Scenario.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The code stays -1 when the process did not exit by itself, for instance when a signal ended it,
// so it cannot be mistaken for an exit code of the program.
struct RunResult {
    int code = -1;
    std::vector<nlohmann::json> trace;
    std::string stderrText;
};

// Runs nodreth with `args` (no shell words of ours in them) and reads the trace file.
RunResult RunNodreth(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run side by side out of each other's files. Calls
    // within one process share the name, which works because each call waits for the program and
    // removes both files before it returns.
    const std::string tracePath = (dir / ("nodreth-trace-" + std::to_string(getpid()) + ".jsonl")).string();
    const std::string errPath = tracePath + ".err";
    const std::string command = std::string(NODRETH_BINARY) + " " + args + " --trace " + tracePath + " 2>" + errPath;
    RunResult r;
    // Blocks until the program is done. The arguments go through a shell unquoted, so a path with
    // spaces in it would fall apart into several.
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(tracePath);
    // One JSON value per line; a malformed line throws and fails the test. If the program stopped
    // before it wrote a trace, nothing is read and the list stays empty.
    for (std::string line; std::getline(in, line);) r.trace.push_back(nlohmann::json::parse(line));
    std::ifstream err(errPath);
    std::stringstream s;
    s << err.rdbuf();
    r.stderrText = s.str();
    std::filesystem::remove(tracePath);
    std::filesystem::remove(errPath);
    return r;
}

// Copies the matching lines in trace order, so a test can index them as first, second and so on.
std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& trace, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace)
        if (l["event"] == event) out.push_back(l);
    return out;
}

std::string WriteScenario(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / ("nodreth-" + std::to_string(getpid()) + "-" + name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a run reads it. Removing the file is left to the caller.
    std::ofstream(path) << text;
    return path.string();
}

} // namespace

TEST(Scenario, TheSampleChainRunsToItsEndAndTracesWhatHappened) {
    // The path is relative, so the test has to be started from the folder that contains tests/.
    const RunResult r = RunNodreth("--headless --scenario tests/scenarios/sample.json");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    ASSERT_FALSE(r.trace.empty());
    for (const auto& line : r.trace) {
        EXPECT_TRUE(line.contains("t") && line.contains("frame") && line.contains("event")) << line.dump();
    }
    EXPECT_EQ(r.trace.front()["event"], "sceneLoaded");
    EXPECT_EQ(r.trace.front()["scene"], "Sample");

    // The chain has two links: the timer on Switch goes off at 1.0 s, and the one on Echo half a
    // second later, at 1.5 s.
    const auto raised = Of(r.trace, "sceneEvent");
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0]["object"], "Switch");
    EXPECT_EQ(raised[0]["component"], "Engine::SceneTimer");
    EXPECT_EQ(raised[0]["field"], "m_onElapsed");
    EXPECT_DOUBLE_EQ(raised[0]["t"].get<double>(), 1.0);
    EXPECT_EQ(raised[1]["object"], "Echo");
    EXPECT_DOUBLE_EQ(raised[1]["t"].get<double>(), 1.5);

    // Lamp goes off and Echo comes on, then Lamp comes back and Echo goes. The two lists are each
    // in order, but nothing here compares the order of a hidden line with that of a shown one.
    const auto hidden = Of(r.trace, "hidden"), shown = Of(r.trace, "shown");
    ASSERT_EQ(hidden.size(), 2u);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(hidden[0]["object"], "Lamp");
    EXPECT_EQ(shown[0]["object"], "Echo");
    EXPECT_EQ(shown[1]["object"], "Lamp");
    EXPECT_EQ(hidden[1]["object"], "Echo");

    // Probes come in the order of the steps. The first sees Lamp before the chain starts, the
    // second while it is off, the fourth once it is back on.
    const auto probes = Of(r.trace, "probe");
    ASSERT_EQ(probes.size(), 5u);
    EXPECT_EQ(probes[0]["active"], true);
    EXPECT_EQ(probes[0]["position"], nlohmann::json({0.0, 2.5, 4.0}));
    EXPECT_EQ(probes[0]["rotation"], nlohmann::json({0.0, 90.0, 0.0}));
    EXPECT_EQ(probes[1]["active"], false);
    EXPECT_EQ(probes[2]["value"], 1.0);
    EXPECT_EQ(probes[3]["active"], true);
    EXPECT_EQ(probes[4]["value"][1]["object"], "Echo");
}

TEST(Scenario, RunsAreRepeatable) {
    const RunResult a = RunNodreth("--headless --scenario tests/scenarios/sample.json");
    const RunResult b = RunNodreth("--headless --scenario tests/scenarios/sample.json");
    // Compares whole lines, with their times and frame numbers, so a value taken from the wall
    // clock or a process id in the trace would break this.
    EXPECT_EQ(a.trace, b.trace);
}

TEST(Scenario, BadFilesExitWithCodeTwoAndSayWhere) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Code 2 means the input was refused, as against 1 for a run that failed. In the first case
    // the second line has two spaces, then the step up to its comma in column 18, so the stray
    // bracket stands in column 19. The frame number 2147483648 is one more than a 32-bit int can
    // hold and must be refused, not wrapped to a negative one.
    const Case cases[] = {
        {"{\"scene\": \"Sample\", \"steps\": [\n  {\"step\": \"stop\",]}", "line 2, column 19: malformed JSON"},
        {R"({"scene": "Sample", "steps": [{"step": "dance"}]})", "steps[0].step: unknown step kind 'dance'"},
        {R"({"scene": "Sample", "device": {"batery": 3}, "steps": []})", "device.batery: unknown device setting 'batery'"},
        {R"({"scene": "Sample", "steps": [{"step": "tap"}]})", "steps[0]: \"tap\" needs \"object\""},
        {R"({"scene": "Sample", "steps": [{"step": "stop", "at": -1}]})", "steps[0].at: expected seconds"},
        {R"({"steps": []})", "scene: needs the first scene's name"},
        // Runs that would never end.
        {R"({"scene": "Sample", "steps": [{"step": "stop", "at": 1e38}]})", "steps[0].at: expected seconds from 0 to 3600"},
        {R"({"scene": "Sample", "steps": [{"step": "stop", "frame": 2147483648}]})", "steps[0].frame: expected a frame number from 0 to 216000"},
        {R"({"scene": "Sample", "device": {"frameTime": 1e-30}, "steps": []})", "device.frameTime: expected seconds per frame, from 0.001 to 1"},
        {R"({"scene": "Sample", "trace": ["sounds"], "steps": []})", "trace[0]: unknown trace option \"sounds\""},
        {R"({"scene": "Sample", "steps": [{"step": "expect", "value": 3}]})", "steps[0]: \"expect\" names one thing to read"},
        {R"({"scene": "Sample", "steps": [{"step": "call", "object": "A", "type": "B", "method": "C", "arguments": 3}]})",
         "steps[0]: \"call\" \"arguments\" must be a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteScenario("bad.json", c.text);
        const RunResult r = RunNodreth("--headless --scenario " + path);
        EXPECT_EQ(r.code, 2);
        // The message has to follow the file's path directly, but more text may come before and
        // after it.
        EXPECT_NE(r.stderrText.find(path + ": " + c.message), std::string::npos) << r.stderrText;
        std::filesystem::remove(path);
    }
    // Bad command-line values share code 2. Every ordered comparison with nan is false, so a check
    // written as "less than zero" would let it through.
    EXPECT_EQ(RunNodreth("--headless --frames 1 --screenshot x.png --at nan").code, 2);
}

TEST(Scenario, StepsThatFailAtRunTimeStopTheRunWithCodeOne) {
    // The file itself is well formed, since the tap names its object. It fails when the step runs
    // and no point to tap is found for Lamp. The run is a process of its own, so a resolver set by
    // another test here cannot supply one.
    const std::string path = WriteScenario("tap.json", R"({"scene": "Sample", "steps": [
        {"at": 0.1, "step": "tap", "object": "Lamp"}]})");
    const RunResult r = RunNodreth("--headless --scenario " + path);
    EXPECT_EQ(r.code, 1);
    const auto logs = Of(r.trace, "log");
    ASSERT_FALSE(logs.empty());
    // The error is the last thing logged, because the run stops at the step that failed.
    EXPECT_EQ(logs.back()["level"], "error");
    EXPECT_NE(logs.back()["text"].get<std::string>().find("cannot tap 'Lamp'"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(Scenario, StepsCallSetLoadAndDriveInput) {
    // In-process, so that the test sees the input the steps pushed.
    const std::string path = WriteScenario("steps.json", R"({"scene": "Sample", "device": {"language": "Spanish"}, "steps": [
        {"frame": 1, "step": "set", "object": "Switch", "type": "SceneTimer", "field": "m_delay", "value": 0.25},
        {"frame": 1, "step": "call", "object": "Switch", "type": "SceneTimer", "method": "Restart"},
        {"frame": 2, "step": "call", "object": "Echo", "type": "SceneObject", "method": "SetActive", "argument": false},
        {"at": 0.5, "step": "probe", "object": "Lamp"},
        {"at": 0.5, "step": "axis", "name": "Horizontal", "value": 0.5},
        {"at": 0.5, "step": "pointerDown", "id": 3, "position": [10, 20]},
        {"at": 0.5, "step": "drag", "id": 3, "position": [30, 20]},
        {"at": 0.5, "step": "pointerUp", "id": 3, "position": [30, 20]},
        {"at": 0.6, "step": "load", "scene": "Sample"},
        {"step": "probe", "object": "Lamp"},
        {"step": "call", "object": "Nobody", "type": "SceneTimer", "method": "Restart"}
    ]})");
    // The run goes through the same two stages as in the executable: Read checks the file and
    // gathers errors, then Run plays it in a world that the caller owns.
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    Engine::World world;
    Engine::Trace::Capture trace(world);
    Engine::LogCapture log;
    int code = 0;
    std::vector<Engine::PointerSample> pointers;
    float horizontal = 0.0f;
    Engine::SystemLanguage during = Engine::SystemLanguage::Unknown;
    const Engine::SystemLanguage before = Engine::Platform::GetSystemLanguage();
    {
        // Reads the platform's language in every frame of the run. Reading it after Run would be
        // too late, as the run has put the old value back by then.
        struct Listener final : Engine::Component {
            Engine::SystemLanguage* heard = nullptr;
            void OnFrame() override { *heard = Engine::Platform::GetSystemLanguage(); }
        };
        // In the persistent scene the listener outlives the load step, which unloads Sample and
        // brings in a new copy.
        world.CreateObject("Listener", nullptr, &world.PersistentScene()).AddComponent<Listener>().heard = &during;
        code = Engine::Scenario::Run(world, file, path);
        // What the steps pushed is the run's world's own.
        horizontal = Engine::Input::GetAxis("Horizontal");
        // Nobody took the samples during the run, so all three are still waiting here, in the
        // order in which the steps pushed them.
        pointers = Engine::Input::TakePointers();
    }
    EXPECT_EQ(code, 1); // the last step names an object the scene does not have
    // Steps are counted from 0, so the last of the eleven is steps[10].
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "steps[10] (call): no object 'Nobody'"));
    EXPECT_EQ(during, Engine::SystemLanguage::Spanish) << "the device's language, while the run lasts";
    EXPECT_EQ(Engine::Platform::GetSystemLanguage(), before) << "and the process's own again once it ends";
    const auto probes = trace.Of("probe");
    // With the delay cut to 0.25 s the timer has gone off before the probe at 0.5 s, so Lamp is
    // hidden. The second probe has no time of its own and runs after the load, on the new copy.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]["active"], false) << "the timer ran after 0.25 s";
    EXPECT_EQ(probes[1]["active"], true) << "a fresh copy of the scene";
    EXPECT_EQ(trace.Of("sceneUnloaded").size(), 1u);
    EXPECT_FLOAT_EQ(horizontal, 0.5f);
    ASSERT_EQ(pointers.size(), 3u);
    // A drag step arrives as a Move sample with the id of the finger that went down.
    EXPECT_EQ(pointers[1].phase, Engine::PointerSample::Phase::Move);
    EXPECT_EQ(pointers[1].id, 3);
    EXPECT_EQ(pointers[1].position, Engine::Vector2(30.0f, 20.0f));
    std::filesystem::remove(path);
}

// A run changes what its device says (the language, the seed, the stored
// preferences, the trace) and puts all of it back: the next run, or the
// test that ran it, finds the process as it was.
TEST(Scenario, ARunLeavesEveryProcessSettingAsItFoundIt) {
    const std::string path = WriteScenario("restore.json", R"({"scene": "Sample", "trace": ["events"],
        "device": {"language": "pt_BR", "seed": 5, "prefs": {"CameraSensX": 33}},
        "steps": [{"frame": 1, "step": "axis", "name": "Vertical", "value": 1},
                  {"frame": 1, "step": "pointerDown", "id": 2, "position": [10, 20]},
                  {"frame": 3, "step": "stop"}]})");
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    // Describe gives the process settings as text, so one comparison before and after covers them
    // all.
    const std::vector<std::string> before = Engine::Session::Describe();
    // If the key were already stored, finding it after the run would prove nothing about the run
    // putting it back.
    ASSERT_FALSE(Engine::Prefs::HasKey("CameraSensX"));
    {
        // The world has a scope of its own, so the comparison below is made after both the run and
        // its world are gone.
        Engine::World world;
        EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
        EXPECT_TRUE(world.Deterministic()) << "the run's world keeps its repeatable frames";
    }
    EXPECT_EQ(Engine::Session::Describe(), before);
    EXPECT_FALSE(Engine::Prefs::HasKey("CameraSensX"));
    Engine::World next;
    EXPECT_FALSE(next.Deterministic()) << "a world after the run starts as any other";
    // Input belongs to a world, so the axis held at 1 and the pointer left down in the run do not
    // show up in the next one.
    EXPECT_EQ(Engine::Input::GetAxis("Vertical"), 0.0f);
    EXPECT_TRUE(Engine::Input::TakePointers().empty());
    std::filesystem::remove(path);
}

// Whoever calls the frame drives a run: each Frame() is one step of the
// world, and a run given up midway (a page closed) still puts back what it
// changed, as one that ends does.
TEST(Scenario, ARunGoesAFrameAtATimeAndOneGivenUpPutsBackWhatItChanged) {
    const std::string path = WriteScenario("frames.json", R"({"scene": "Sample",
        "device": {"language": "pt_BR", "seed": 5},
        "steps": [{"frame": 2, "step": "axis", "name": "Vertical", "value": 1}, {"frame": 5, "step": "stop"}]})");
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    const std::vector<std::string> before = Engine::Session::Describe();
    // The first pass drops the runner after three frames, the second lets it reach its stop.
    for (const bool givenUp : {true, false}) {
        SCOPED_TRACE(givenUp ? "given up" : "to its end");
        Engine::World world;
        {
            Engine::Scenario::Runner run(world, file, path);
            // The language and seed are applied when the runner is made, before its first frame.
            EXPECT_NE(Engine::Session::Describe(), before) << "the device holds while the run lasts";
            // Frame() returns true while the run goes on, and each call moves the clock by exactly
            // one frame, starting from 1.
            for (int64_t frame = 1; frame <= 3; ++frame) {
                ASSERT_TRUE(run.Frame());
                EXPECT_EQ(world.GetClock().frameCount, frame);
            }
            EXPECT_EQ(Engine::Input::GetAxis("Vertical"), 1.0f) << "the step of frame 2 ran";
            if (!givenUp) {
                // Takes the run from frame 3 to the stop in frame 5; the body is empty because
                // Frame() does the work.
                while (run.Frame()) {
                }
                EXPECT_EQ(world.GetClock().frameCount, 5) << "the stop of frame 5 ended it";
                EXPECT_TRUE(run.Ended());
                EXPECT_EQ(run.Code(), 0);
                EXPECT_FALSE(run.Frame()) << "an ended run stays ended";
                // The settings are back as soon as the run ends, while the runner still exists. A
                // caller that keeps it around does not hold on to the device.
                EXPECT_EQ(Engine::Session::Describe(), before) << "an ended run has put everything back";
            }
        }
        // For the run given up, it is the runner's destructor that puts things back. For the ended
        // one, this shows that destroying it changes nothing further.
        EXPECT_EQ(Engine::Session::Describe(), before);
    }
    std::filesystem::remove(path);
}

TEST(Scenario, LaterLayersAddStepsAndDeviceKeys) {
    int seen = 0;
    // A device key's handler gets the value from the file and returns whether it accepts it.
    Engine::Scenario::RegisterDeviceKey("testBattery", [&](Engine::Scenario::Context&, const nlohmann::json& v, std::string&) {
        seen += v.get<int>();
        return true;
    });
    // A step is registered with two functions: the first performs it, with the run's context, and
    // the second judges its JSON, without one. The second puts its reason in the error and returns
    // false to refuse a step.
    Engine::Scenario::RegisterStep(
        "testShout", [&](Engine::Scenario::Context&, const nlohmann::json&, std::string&) { return ++seen > 0; },
        [](const nlohmann::json& step, std::string& error) {
            if (step.contains("loud")) return true;
            error = "needs \"loud\"";
            return false;
        });
    const std::string path = WriteScenario("ext.json", R"({"scene": "Sample", "device": {"testBattery": 40},
        "steps": [{"step": "testShout", "loud": true}]})");
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    Engine::World world;
    EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
    // The device key adds its 40 and the step one more. Any other sum means that one of them was
    // skipped or ran twice.
    EXPECT_EQ(seen, 41);
    std::filesystem::remove(path);
}

TEST(Scenario, HeadlessFramesRunTheNamedScene) {
    const RunResult r = RunNodreth("--headless --scene Sample --frames 40");
    EXPECT_EQ(r.code, 0) << r.stderrText;
    // In the sample run Lamp is hidden at 1.0 s and Echo at 1.5 s, so a single hidden line means
    // that 40 frames end between the two.
    EXPECT_EQ(Of(r.trace, "hidden").size(), 1u);
    const RunResult missing = RunNodreth("--headless --scene Nowhere --frames 1");
    // The command line is in order and the scene is missing, so this is a failed run with code 1,
    // not refused input with code 2.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.stderrText.find("cannot load scene 'Nowhere'"), std::string::npos);
}

TEST(Scenario, TapsPressAndLiftOnTheObjectsScreenPoint) {
    // A tap aims at a point on the screen, and this is where the run gets it. Returning nullopt
    // says that the object has no such point.
    Engine::Input::SetScreenPointResolver([](const Engine::SceneObject& o) -> std::optional<Engine::Vector2> {
        if (o.Name() == "Lamp") return Engine::Vector2(640.0f, 360.0f);
        return std::nullopt;
    });
    const std::string path = WriteScenario("tapok.json", R"({"scene": "Sample", "steps": [
        {"frame": 2, "step": "tap", "object": "Lamp", "id": 1}]})");
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    Engine::World world;
    struct Watcher final : Engine::Component {
        std::vector<std::pair<int64_t, Engine::PointerSample>> seen;
        // Takes the samples in every frame and notes the frame number, since what has been taken
        // does not come back and the samples alone do not say when they arrived.
        void OnFrame() override {
            for (const auto& s : Engine::Input::TakePointers()) seen.emplace_back(Engine::Time::FrameCount(), s);
        }
    };
    Watcher& w = world.CreateObject("Watcher", nullptr, &world.PersistentScene()).AddComponent<Watcher>();
    EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
    // A single tap step makes two samples: the press, and the lift one frame later at the same
    // point. The run therefore has to go on for a frame after its last step, or the lift would be
    // lost.
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0].second.phase, Engine::PointerSample::Phase::Down);
    EXPECT_EQ(w.seen[1].second.phase, Engine::PointerSample::Phase::Up);
    // Compared with the frame of the press instead of a fixed number, so the test does not depend
    // on when in a frame the watcher runs.
    EXPECT_EQ(w.seen[1].first, w.seen[0].first + 1);
    EXPECT_EQ(w.seen[1].second.position, Engine::Vector2(640.0f, 360.0f));
    EXPECT_EQ(w.seen[1].second.id, 1);
    std::filesystem::remove(path);
}

TEST(Scenario, ThePlayersExpectScenarioPassesAndTracesClassWideEvents) {
    const RunResult r = RunNodreth("--headless --scenario tests/scenarios/expect_player.json");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    const auto expects = Of(r.trace, "expect");
    // The count matters: the loop below would also be content with a run that made fewer checks.
    ASSERT_EQ(expects.size(), 13u);
    for (const auto& e : expects) EXPECT_EQ(e["passed"], true) << e.dump();
    const auto events = Of(r.trace, "classEvent");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["type"], "Systems::FirstPerson::Scripts::PlayerHealth");
    EXPECT_EQ(events[0]["name"], "OnPlayerTakedDamage");
    EXPECT_EQ(events[1]["name"], "OnPlayerDead") << "a killing hit announces the death first";
    // Without "trace": ["events"] the same run keeps class-wide events out of the trace.
    const std::string quiet = WriteScenario("quiet.json", R"({"scene": "PlayerSandbox", "steps": [
        {"frame": 1, "step": "call", "object": "Player", "type": "PlayerHealth", "method": "TakeDamage", "argument": 5}]})");
    // The hit of 5 is still dealt in this run; what is checked is that the trace holds no line for
    // it.
    EXPECT_TRUE(Of(RunNodreth("--headless --scenario " + quiet).trace, "classEvent").empty());
    std::filesystem::remove(quiet);
}

TEST(Scenario, AFailedExpectationEndsTheRunWithCodeOneAndBothValues) {
    // The first text is pasted into an expect step as its keys; the second is the message expected
    // on stderr.
    struct Case {
        const char* expect; // the step's keys
        const char* failure; // "" when it holds
    };
    // Lamp stands at a height of 2.5, so 2.4 is off by 0.1: it passes with a tolerance of 0.2 and
    // fails without one. A trace pattern is matched on the keys it names, leaving out the time and
    // frame. The preference CameraSensX is 35 because the same file's device block stores it,
    // while Breathing was not stored and reads as null.
    const Case cases[] = {
        {R"("object": "Lamp", "active": false)", "Lamp active: expected false, observed true"},
        {R"("object": "Lamp", "position": [0, 2.5, 4], "rotation": [0, 90, 0])", ""},
        {R"("object": "Lamp", "position": [0, 2.4, 4], "tolerance": 0.2)", ""},
        {R"("object": "Lamp", "position": [0, 2.4, 4])", "Lamp position: expected [0,2.4,4], observed [0.0,2.5,4.0]"},
        {R"("object": "Switch", "type": "SceneTimer", "field": "m_delay", "value": 1.05)",
         "Switch SceneTimer.m_delay: expected 1.05, observed 1.0"},
        {R"("object": "Switch", "type": "SceneTimer", "enabled": false)", "Switch SceneTimer.enabled: expected false, observed true"},
        {R"("scene": "Sample")", ""},
        {R"("scene": "PlayerSandbox")", "scene PlayerSandbox loaded: expected true, observed false"},
        {R"("trace": {"event": "sceneLoaded", "scene": "Sample"}, "count": 2)",
         "trace lines {\"event\":\"sceneLoaded\",\"scene\":\"Sample\"}: expected 2, observed 1"},
        {R"("pref": "CameraSensX", "value": 35)", ""},
        {R"("pref": "Breathing", "value": 1)", "pref Breathing: expected 1, observed null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        const std::string path = WriteScenario("expect.json", std::string(R"({"scene": "Sample", "device": {"prefs": {"CameraSensX": 35}},
            "steps": [{"frame": 1, "step": "expect", )") + c.expect + "}]}");
        const RunResult r = RunNodreth("--headless --scenario " + path);
        // Removed before the checks, because an ASSERT that fails leaves the test at once.
        std::filesystem::remove(path);
        const auto expects = Of(r.trace, "expect");
        ASSERT_FALSE(expects.empty());
        if (*c.failure == '\0') {
            EXPECT_EQ(r.code, 0) << r.stderrText;
            continue;
        }
        EXPECT_EQ(r.code, 1);
        // The failed check is the last one traced, as the run ends there.
        EXPECT_EQ(expects.back()["passed"], false);
        EXPECT_NE(r.stderrText.find("steps[0] (expect): " + std::string(c.failure)), std::string::npos) << r.stderrText;
    }
}

namespace ScenarioTests {
// Writes down every call it gets, so that a test can read what arrived.
class Receiver final : public Engine::Component {
public:
    // Holds the latest call alone and starts empty, so a call that did not arrive shows up as an
    // empty text.
    std::string got;
    // Writes down the last coordinate and the middle channel, so values that were shifted or
    // dropped on the way change the text. std::to_string prints six decimals, hence 3.000000 and
    // 0.250000.
    void Place(Engine::Vector3 p, Engine::Color c) {
        got = "Place " + std::to_string(p.z) + " " + std::to_string(c.g);
    }
    void Label(std::string text, int32_t n, bool loud) { got = "Label " + text + " " + std::to_string(n) + (loud ? " loud" : ""); }
    void Hear(Engine::Ref<Engine::AudioClip> clip, float volume) {
        got = "Hear " + clip->Name() + " " + std::to_string(volume);
    }
    void Count(int32_t n) { got = "Count " + std::to_string(n); }
    // Shares its name with the method above and reports the sum, so the text tells which of the
    // two was called: 4 and 5 give 9.
    void Count(int32_t a, int32_t b) { got = "Count " + std::to_string(a + b); }
    void Aim(Engine::Vector2 at) { got = "Aim " + std::to_string(at.y); }
};
} // namespace ScenarioTests

NODRETH_COMPONENT(ScenarioTests::Receiver) {
    using R = ScenarioTests::Receiver;
    type.Method("Place", &R::Place);
    type.Method("Label", &R::Label);
    type.Method("Hear", &R::Hear);
    // Count is overloaded, so its address alone is ambiguous; the cast picks the version. Both are
    // registered under one name, and the number of arguments in the step chooses between them.
    type.Method("Count", static_cast<void (R::*)(int32_t)>(&R::Count));
    type.Method("Count", static_cast<void (R::*)(int32_t, int32_t)>(&R::Count));
    type.Method("Aim", &R::Aim);
    type.State("got", &R::got);
}

TEST(Scenario, CallsTakeEveryRegisteredArgumentList) {
    struct Case {
        const char* call;  // the step's method and arguments
        const char* got;   // what the receiver got, or...
        const char* error; // ...the run's error
    };
    // "argument" gives one value and "arguments" a list of them. For Aim the single value is
    // itself a list, [1, 2], read as one 2-vector and not as two arguments. An int parameter takes
    // 3 but refuses 3.5 instead of rounding it. Argument numbers in the messages count from 1.
    const Case cases[] = {
        {R"("method": "Place", "arguments": [[1, 2, 3], [0.5, 0.25, 0]])", "Place 3.000000 0.250000", ""},
        {R"("method": "Label", "arguments": ["door", 3, true])", "Label door 3 loud", ""},
        {R"("method": "Hear", "arguments": ["audio/breathing/cough_single.wav", 0.5])", "Hear cough_single 0.500000", ""},
        {R"("method": "Count", "argument": 4)", "Count 4", ""},
        {R"("method": "Count", "arguments": [4])", "Count 4", ""},
        {R"("method": "Count", "arguments": [4, 5])", "Count 9", ""},
        {R"("method": "Aim", "argument": [1, 2])", "Aim 2.000000", ""},
        // Refused when the file is read, before anything runs.
        {R"("method": "Place", "arguments": [[1, 2, 3]])", "", "method 'Place' takes 2 arguments, got 1"},
        {R"("method": "Place", "arguments": [[1, 2], [0, 0, 0]])", "", "argument 1 of 'Place' is a 3-vector, got [1,2]"},
        {R"("method": "Label", "arguments": ["door", 3.5, true])", "", "argument 2 of 'Label' is an int, got 3.5"},
        {R"("method": "Place")", "", "method 'Place' takes 2 arguments: give \"arguments\": [3-vector, colour]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string path = WriteScenario("call.json", std::string(R"({"scene": "Sample", "steps": [
            {"frame": 1, "step": "call", "object": "Receiver", "type": "Receiver", )") + c.call + "}]}");
        Engine::Scenario::File file;
        Engine::ErrorList errors;
        const bool read = Engine::Scenario::Read(path, file, errors);
        std::filesystem::remove(path);
        // A refused call needs no world: the mismatch is found by comparing the step with the
        // registered parameter types while the file is read.
        if (*c.error) {
            ASSERT_FALSE(read);
            EXPECT_NE(errors.Errors().front().Format().find(c.error), std::string::npos) << errors.Errors().front().Format();
            continue;
        }
        ASSERT_TRUE(read) << errors.Errors().front().Format();
        // A new world and receiver for each case, so no text is left over from the one before.
        Engine::World world;
        auto& receiver = world.CreateObject("Receiver", nullptr, &world.PersistentScene()).AddComponent<ScenarioTests::Receiver>();
        EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
        EXPECT_EQ(receiver.got, c.got);
    }
}

// The built-in switches take their one bool in a list as any method does.
TEST(Scenario, BuiltInSetActiveAndSetEnabledTakeTheirArgumentInAList) {
    // Both rounds aim at the same object; the type decides whether the call goes to the object
    // itself or to the component on it.
    for (const char* type : {"SceneObject", "Receiver"}) {
        SCOPED_TRACE(type);
        const std::string method = std::string(type) == "SceneObject" ? "SetActive" : "SetEnabled";
        const std::string path = WriteScenario("switch.json", R"({"scene": "Sample", "steps": [
            {"frame": 1, "step": "call", "object": "Receiver", "type": ")" + std::string(type) + R"(", "method": ")" +
                                                                   method + R"(", "arguments": [false]}]})");
        Engine::Scenario::File file;
        Engine::ErrorList errors;
        const bool read = Engine::Scenario::Read(path, file, errors);
        std::filesystem::remove(path);
        ASSERT_TRUE(read) << errors.Errors().front().Format();
        Engine::World world;
        auto& receiver = world.CreateObject("Receiver", nullptr, &world.PersistentScene()).AddComponent<ScenarioTests::Receiver>();
        EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
        // Each switch must leave the other alone: after SetActive(false) the component still
        // counts as enabled, and after SetEnabled(false) the object is still active.
        EXPECT_EQ(receiver.Object().ActiveSelf(), method != "SetActive");
        EXPECT_EQ(receiver.Enabled(), method != "SetEnabled");
    }
}
