// Scenario runs end to end: the real executable, the sample scene, the trace.
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Platform.h"
#include "engine/scene/Scenario.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct RunResult {
    int code = -1;
    std::vector<nlohmann::json> trace;
    std::string stderrText;
};

// Runs nodreth with `args` (no shell words of ours in them) and reads the trace file.
RunResult RunNodreth(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tracePath = (dir / ("nodreth-trace-" + std::to_string(getpid()) + ".jsonl")).string();
    const std::string errPath = tracePath + ".err";
    const std::string command = std::string(NODRETH_BINARY) + " " + args + " --trace " + tracePath + " 2>" + errPath;
    RunResult r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) r.trace.push_back(nlohmann::json::parse(line));
    std::ifstream err(errPath);
    std::stringstream s;
    s << err.rdbuf();
    r.stderrText = s.str();
    std::filesystem::remove(tracePath);
    std::filesystem::remove(errPath);
    return r;
}

std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& trace, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace)
        if (l["event"] == event) out.push_back(l);
    return out;
}

std::string WriteScenario(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / ("nodreth-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(path) << text;
    return path.string();
}

} // namespace

TEST(Scenario, TheSampleChainRunsToItsEndAndTracesWhatHappened) {
    const RunResult r = RunNodreth("--headless --scenario tests/scenarios/sample.json");
    ASSERT_EQ(r.code, 0) << r.stderrText;
    ASSERT_FALSE(r.trace.empty());
    for (const auto& line : r.trace) {
        EXPECT_TRUE(line.contains("t") && line.contains("frame") && line.contains("event")) << line.dump();
    }
    EXPECT_EQ(r.trace.front()["event"], "sceneLoaded");
    EXPECT_EQ(r.trace.front()["scene"], "Sample");

    const auto raised = Of(r.trace, "sceneEvent");
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0]["object"], "Switch");
    EXPECT_EQ(raised[0]["component"], "Engine::SceneTimer");
    EXPECT_EQ(raised[0]["field"], "m_onElapsed");
    EXPECT_DOUBLE_EQ(raised[0]["t"].get<double>(), 1.0);
    EXPECT_EQ(raised[1]["object"], "Echo");
    EXPECT_DOUBLE_EQ(raised[1]["t"].get<double>(), 1.5);

    const auto hidden = Of(r.trace, "hidden"), shown = Of(r.trace, "shown");
    ASSERT_EQ(hidden.size(), 2u);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(hidden[0]["object"], "Lamp");
    EXPECT_EQ(shown[0]["object"], "Echo");
    EXPECT_EQ(shown[1]["object"], "Lamp");
    EXPECT_EQ(hidden[1]["object"], "Echo");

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
    EXPECT_EQ(a.trace, b.trace);
}

TEST(Scenario, BadFilesExitWithCodeTwoAndSayWhere) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"scene\": \"Sample\", \"steps\": [\n  {\"step\": \"stop\",]}", "line 2, column 19: malformed JSON"},
        {R"({"scene": "Sample", "steps": [{"step": "dance"}]})", "steps[0].step: unknown step kind 'dance'"},
        {R"({"scene": "Sample", "device": {"batery": 3}, "steps": []})", "device.batery: unknown device setting 'batery'"},
        {R"({"scene": "Sample", "steps": [{"step": "tap"}]})", "steps[0]: \"tap\" needs \"object\""},
        {R"({"scene": "Sample", "steps": [{"step": "stop", "at": -1}]})", "steps[0].at: expected seconds"},
        {R"({"steps": []})", "scene: needs the first scene's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteScenario("bad.json", c.text);
        const RunResult r = RunNodreth("--headless --scenario " + path);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.stderrText.find(path + ": " + c.message), std::string::npos) << r.stderrText;
        std::filesystem::remove(path);
    }
}

TEST(Scenario, StepsThatFailAtRunTimeStopTheRunWithCodeOne) {
    const std::string path = WriteScenario("tap.json", R"({"scene": "Sample", "steps": [
        {"at": 0.1, "step": "tap", "object": "Lamp"}]})");
    const RunResult r = RunNodreth("--headless --scenario " + path);
    EXPECT_EQ(r.code, 1);
    const auto logs = Of(r.trace, "log");
    ASSERT_FALSE(logs.empty());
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
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors));
    Engine::Trace::Capture trace;
    Engine::LogCapture log;
    int code = 0;
    {
        Engine::World world;
        code = Engine::Scenario::Run(world, file, path);
    }
    EXPECT_EQ(code, 1); // the last step names an object the scene does not have
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "steps[10] (call): no object 'Nobody'"));
    EXPECT_EQ(Engine::Platform::GetSystemLanguage(), Engine::SystemLanguage::Spanish);
    Engine::Platform::ResetSystemLanguage();
    const auto probes = trace.Of("probe");
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]["active"], false) << "the timer ran after 0.25 s";
    EXPECT_EQ(probes[1]["active"], true) << "a fresh copy of the scene";
    EXPECT_EQ(trace.Of("sceneUnloaded").size(), 1u);
    EXPECT_FLOAT_EQ(Engine::Input::GetAxis("Horizontal"), 0.5f);
    const auto pointers = Engine::Input::TakePointers();
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_EQ(pointers[1].phase, Engine::PointerSample::Phase::Move);
    EXPECT_EQ(pointers[1].id, 3);
    EXPECT_EQ(pointers[1].position, Engine::Vector2(30.0f, 20.0f));
    Engine::Input::Reset();
    std::filesystem::remove(path);
}

TEST(Scenario, LaterLayersAddStepsAndDeviceKeys) {
    int seen = 0;
    Engine::Scenario::RegisterDeviceKey("testBattery", [&](Engine::Scenario::Context&, const nlohmann::json& v, std::string&) {
        seen += v.get<int>();
        return true;
    });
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
    EXPECT_EQ(seen, 41);
    std::filesystem::remove(path);
}

TEST(Scenario, HeadlessFramesRunTheNamedScene) {
    const RunResult r = RunNodreth("--headless --scene Sample --frames 40");
    EXPECT_EQ(r.code, 0) << r.stderrText;
    EXPECT_EQ(Of(r.trace, "hidden").size(), 1u);
    const RunResult missing = RunNodreth("--headless --scene Nowhere --frames 1");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.stderrText.find("cannot load scene 'Nowhere'"), std::string::npos);
}

TEST(Scenario, TapsPressAndLiftOnTheObjectsScreenPoint) {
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
        void OnFrame() override {
            for (const auto& s : Engine::Input::TakePointers()) seen.emplace_back(Engine::Time::FrameCount(), s);
        }
    };
    Watcher& w = world.CreateObject("Watcher", nullptr, &world.PersistentScene()).AddComponent<Watcher>();
    EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0);
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0].second.phase, Engine::PointerSample::Phase::Down);
    EXPECT_EQ(w.seen[1].second.phase, Engine::PointerSample::Phase::Up);
    EXPECT_EQ(w.seen[1].first, w.seen[0].first + 1);
    EXPECT_EQ(w.seen[1].second.position, Engine::Vector2(640.0f, 360.0f));
    EXPECT_EQ(w.seen[1].second.id, 1);
    Engine::Input::Reset();
    std::filesystem::remove(path);
}
