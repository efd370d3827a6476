// The game killed (SIGKILL) while it loads its biggest scene, at points
// spread over the load: the next start on the same data folder is clean (it
// runs, reads the player's preferences as they were, and reports nothing).
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the game headless on `scene`, its output in `log`.
pid_t Start(const std::string& scene, const std::string& data, const std::string& trace, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(NODRETH_BINARY, NODRETH_BINARY, "--headless", "--scene", scene.c_str(), "--frames", "216000",
                "--data-dir", data.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The start after the crash: the default scene, a few frames.
std::pair<int, std::string> CleanStart(const std::string& data) {
    const std::string command = "SDL_AUDIODRIVER=dummy '" NODRETH_BINARY "' --headless --frames 10 --data-dir '" + data + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    while (pipe && ::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    const int raw = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

} // namespace

TEST(KilledLoad, TheNextStartAfterAKillDuringASceneLoadIsClean) {
    Testing::TempFolder data;
    const std::string prefs = data.File("preferences.json");
    const std::string stored = R"({"CameraSensX": 7, "HasFinishGame": 1})";
    std::ofstream(prefs) << stored;
    const std::string trace = data.File("trace.jsonl"), log = data.File("run.log");

    // How long this build takes to load the scene here: only to place the kills.
    const auto begun = Clock::now();
    pid_t pid = Start("Interior-1", data.Path(), trace, log);
    while (ReadText(trace).find("Interior-1") == std::string::npos && Clock::now() - begun < std::chrono::seconds(60))
        ::usleep(2000);
    const auto load = Clock::now() - begun;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_NE(ReadText(trace).find("Interior-1"), std::string::npos) << ReadText(log);

    const int kills = 8;
    int duringLoad = 0;
    for (int k = 0; k < kills; ++k) {
        fs::remove(trace);
        pid = Start("Interior-1", data.Path(), trace, log);
        std::this_thread::sleep_for(load * (k + 1) / (kills + 1));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << ReadText(log);
        if (ReadText(trace).find("Interior-1") == std::string::npos) ++duringLoad;

        const auto [code, out] = CleanStart(data.Path());
        EXPECT_EQ(code, 0) << "kill " << k << ":\n" << out;
        EXPECT_EQ(out.find("rror"), std::string::npos) << "kill " << k << ":\n" << out;
        EXPECT_EQ(ReadText(prefs).find("\"CameraSensX\": 7") != std::string::npos ||
                      ReadText(prefs).find("\"CameraSensX\":7") != std::string::npos,
                  true)
            << ReadText(prefs);
        for (const auto& entry : fs::directory_iterator(data.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
    RecordProperty("kills", kills);
    RecordProperty("duringLoad", duringLoad);
}
