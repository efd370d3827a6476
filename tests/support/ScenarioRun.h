// Runs a scenario through the real nodreth binary, headless, with its own
// preference folder, and reads back the trace it printed.
#pragma once

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Testing {

struct ScenarioOutcome {
    int code = -1;
    std::vector<nlohmann::json> trace;
    std::string stderrText;

    std::vector<nlohmann::json> Of(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace)
            if (line["event"] == event) out.push_back(line);
        return out;
    }
    // The object probes of `object`, in time order.
    std::vector<nlohmann::json> Probes(const std::string& object) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : Of("probe"))
            if (line["object"] == object && !line.contains("field")) out.push_back(line);
        return out;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& line : Of("log"))
            if (line["level"] == "error") out.push_back(line["text"]);
        return out;
    }
};

inline ScenarioOutcome RunScenario(const std::string& scenario, const std::string& dataDir) {
    const std::string trace = dataDir + "/trace.jsonl";
    const std::string err = dataDir + "/stderr.txt";
    const std::string command = std::string(NODRETH_BINARY) + " --headless --scenario '" + scenario + "' --data-dir '" +
                                dataDir + "' --trace '" + trace + "' 2>'" + err + "'";
    ScenarioOutcome r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) r.trace.push_back(nlohmann::json::parse(line));
    std::stringstream s;
    s << std::ifstream(err).rdbuf();
    r.stderrText = s.str();
    return r;
}

} // namespace Testing
