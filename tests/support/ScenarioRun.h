// Runs a scenario through the real nodreth binary, headless, and reads its
// trace: the end-to-end tests of the game's scenes.
#pragma once

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Testing {

using nlohmann::json;

struct Outcome {
    int code = -1;
    std::vector<json> trace;
    std::string stderrText;

    std::vector<json> Of(const std::string& event) const {
        std::vector<json> out;
        for (const auto& line : trace)
            if (line["event"] == event) out.push_back(line);
        return out;
    }
    // Object probes of `object`, in time order.
    std::vector<json> Probes(const std::string& object) const {
        std::vector<json> out;
        for (const auto& line : Of("probe"))
            if (line["object"] == object && !line.contains("field")) out.push_back(line);
        return out;
    }
    json FieldProbe(const std::string& object, const std::string& field) const {
        for (const auto& line : Of("probe"))
            if (line["object"] == object && line.value("field", "") == field) return line["value"];
        return nullptr;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& line : Of("log"))
            if (line["level"] == "error") out.push_back(line["text"]);
        return out;
    }
};

// Runs a scenario headless, keeping the preference store in `dataDir` so a
// test never reads or writes the store of whoever runs the tests.
inline Outcome RunScenario(const std::string& scenario, const std::string& dataDir) {
    const std::string trace = dataDir + "/trace.jsonl";
    const std::string err = dataDir + "/stderr.txt";
    const std::string command = std::string(NODRETH_BINARY) + " --headless --scenario '" + scenario + "' --data-dir '" +
                                dataDir + "' --trace '" + trace + "' 2>'" + err + "'";
    Outcome r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) r.trace.push_back(json::parse(line));
    std::stringstream s;
    s << std::ifstream(err).rdbuf();
    r.stderrText = s.str();
    std::filesystem::remove(trace);
    std::filesystem::remove(err);
    return r;
}

using ScenarioOutcome = Outcome;

// Plays tests/scenarios/NAME.json on a fresh device and fails the test when
// the run does not end with code 0 or logs an error.
inline Outcome PlayScenario(const std::string& name) {
    TempFolder device;
    Outcome r = RunScenario("tests/scenarios/" + name + ".json", device.Path());
    EXPECT_EQ(r.code, 0) << name << ": " << r.stderrText;
    for (const std::string& e : r.Errors()) ADD_FAILURE() << name << ": " << e;
    return r;
}

// Fails the test unless `nodreth validate FILES` finds no error.
inline void ExpectValid(const std::string& files) {
    const std::string command = std::string(NODRETH_BINARY) + " validate " + files + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run: " << command;
}

inline json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

} // namespace Testing
