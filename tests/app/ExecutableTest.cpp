// The nodreth executable's command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string out; // stdout and stderr
};

Outcome RunNodreth(const std::string& args) {
    Outcome r;
    // Fixed arguments from this test only; nothing from outside reaches the shell.
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + NODRETH_BINARY + "' " +
                                args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.out += buffer.data();
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(Executable, HelpAndVersion) {
    const Outcome help = RunNodreth("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--frames"), std::string::npos);
    const Outcome version = RunNodreth("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("nodreth ") + NODRETH_VERSION + "\n");
}

TEST(Executable, HeadlessRunsTheFramesAndExits) {
    const Outcome run = RunNodreth("--headless --frames 30");
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(Executable, BadOptionsGiveOneLineAndExitTwo) {
    for (const char* args : {"--bogus", "--headless --frames", "--headless --frames many", "--at nan", "--at 1e38", "--at -1"}) {
        const Outcome run = RunNodreth(args);
        EXPECT_EQ(run.status, 2) << args;
        ASSERT_FALSE(run.out.empty()) << args;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
    }
}

} // namespace
