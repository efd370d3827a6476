// `nodreth validate` on the command line: every error on its own line.
#include "tests/engine/scene/SceneTestTypes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built program's validate command through the shell and checks both what it prints and
// how it exits. RunValidate appends args unquoted, so one string can hold several paths separated
// by spaces; it drops stderr, reads stdout to its end and then takes the exit code from pclose.
// The code is -1 when the pipe cannot be opened or the program does not exit normally.
std::vector<std::string> RunValidate(const std::string& args, int& code) {
    const std::string command = std::string(NODRETH_BINARY) + " validate " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    const int status = pipe ? pclose(pipe) : -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

} // namespace

TEST(Validate, TheProjectsOwnDataAndScenariosAreClean) {
    int code = -1;
    const auto lines = RunValidate("", code);
    EXPECT_EQ(code, 0);
    // The streamed lines.front() is evaluated only when the check fails, and then there is a line
    // to take; a passing run has an empty list and does not reach it.
    EXPECT_TRUE(lines.empty()) << lines.front();
    const auto scenario = RunValidate("tests/scenarios/sample.json", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(scenario.empty()) << scenario.front();
}

TEST(Validate, PrintsEveryErrorOfEveryFileAndFails) {
    SceneTests::AssetFolder folder;
    folder.Write("scenes/One.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Engine::SceneTimer", "fields": {"m_delay": "soon"}}]}]})");
    folder.Write("scenes/Two.json", "{\"objects\": [}");
    folder.Write("notes/Bad.json", R"({"type": "NoSuchAsset"})");
    folder.Write("play.json", R"({"scene": "One", "steps": [{"step": "wave"}]})");
    int code = -1;
    const std::string root = folder.Path().string();
    const auto lines = RunValidate(root + "/scenes/One.json " + root + "/scenes/Two.json " + root + "/notes/Bad.json " + root + "/play.json", code);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], root + "/scenes/One.json: objects[0].components[0].type: unknown type 'Nope'");
    EXPECT_EQ(lines[1], root + "/scenes/One.json: objects[0].components[1].fields.m_delay: expected float, got a string");
    // Only the start is compared, so more detail may follow. In {"objects": [} the brace that
    // breaks the list is character 14.
    EXPECT_EQ(lines[2].rfind(root + "/scenes/Two.json: line 1, column 14: malformed JSON", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], root + "/notes/Bad.json: type: unknown type 'NoSuchAsset'");
    EXPECT_EQ(lines[4], root + "/play.json: steps[0].step: unknown step kind 'wave'");
}
