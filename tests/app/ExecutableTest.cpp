// The nodreth executable's command line.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Outcome {
    // Stays -1 when the command could not be started or was ended by a signal, a value no normal
    // exit gives.
    int status = -1;
    std::string out; // stdout and stderr
};

// Fixed commands from this test only; nothing from outside reaches the shell.
Outcome RunShell(const std::string& command) {
    Outcome r;
    // The pipe carries standard output only; error text arrives here because the commands
    // themselves end in 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    // A line longer than 511 characters comes in several pieces, which the appending joins again.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.out += buffer.data();
    const int raw = pclose(pipe);
    // pclose returns a wait status rather than the exit code, so it has to be unpacked before
    // tests compare it with 0, 1 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// `prefix` goes before the command: a folder change, variables.
Outcome RunNodreth(const std::string& args, const std::string& prefix = "", const std::string& binary = NODRETH_BINARY) {
    // The prefix comes first so that a "cd / &&" runs before the game, and a variable at its end
    // joins the two driver settings on the same command. The dummy drivers let the game run
    // without a screen or sound device.
    return RunShell(prefix + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + binary + "' " + args + " 2>&1");
}

TEST(Executable, HelpAndVersion) {
    const Outcome help = RunNodreth("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--help", "--version", "--headless", "--frames", "--scenario", "--trace", "--scene",
                               "--assets", "--data-dir", "--fullscreen", "--size", "--screenshot", "--at", "--remote-settings", "--frame-times", "validate"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("Start"), std::string::npos) << "it names the default scene";
    const Outcome version = RunNodreth("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("nodreth ") + NODRETH_VERSION + "\n");
}

TEST(Executable, HeadlessRunsTheFramesAndExits) {
    Testing::TempFolder data;
    // The empty entry runs the default scene.
    for (const char* scene : {"", "--scene RenderDemo"}) {
        const Outcome run = RunNodreth(std::string("--headless --frames 30 --data-dir '") + data.Path() + "' " + scene);
        EXPECT_EQ(run.status, 0) << scene << run.out;
    }
}

// Installed under a prefix, the game reads the assets installed with it
// from any folder, keeps the player's data under $XDG_DATA_HOME, and
// --assets points it elsewhere.
TEST(Executable, AnInstalledGameFindsItsAssetsAndDataFolder) {
    namespace fs = std::filesystem;
    Testing::TempFolder prefix;
    const std::string build = fs::path(NODRETH_BINARY).parent_path().string();
    // Asserted, since everything below runs the installed copy.
    ASSERT_EQ(std::system(("cmake --install '" + build + "' --prefix '" + prefix.Path() + "' >/dev/null").c_str()), 0);
    const std::string installed = prefix.File("bin/nodreth");
    ASSERT_TRUE(fs::exists(prefix.File("share/nodreth/scenes/Start.json")));
    // A scene only the installed copy has: found, so the installed assets are read.
    fs::copy_file(prefix.File("share/nodreth/scenes/Sample.json"), prefix.File("share/nodreth/scenes/OnlyInstalled.json"));
    // Starting from the root folder shows that the assets are not found through the current
    // directory.
    const std::string xdg = "cd / && XDG_DATA_HOME='" + prefix.File("xdg") + "'";
    const Outcome start = RunNodreth("--headless --frames 90", xdg, installed); // past the fade into the menu
    EXPECT_EQ(start.status, 0) << start.out;
    const Outcome only = RunNodreth("--headless --frames 1 --scene OnlyInstalled", xdg, installed);
    EXPECT_EQ(only.status, 0) << only.out;
    EXPECT_TRUE(fs::exists(prefix.File("xdg/nodreth/preferences.json"))) << "the start scene stores the defaults";

    fs::create_directories(prefix.File("elsewhere/scenes"));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game reads it.
    std::ofstream(prefix.File("elsewhere/scenes/Tiny.json")) << R"({"objects": [{"name": "Alone"}]})";
    const std::string assets = "--assets '" + prefix.File("elsewhere") + "' ";
    EXPECT_EQ(RunNodreth(assets + "--headless --scene Tiny", xdg, installed).status, 0);
    // The scene exists in the installed assets, so failing here proves that --assets replaces them
    // instead of adding to them. A scene not found exits with 1, a missing assets folder with 2.
    EXPECT_EQ(RunNodreth(assets + "--headless --scene OnlyInstalled", xdg, installed).status, 1);
    EXPECT_EQ(RunNodreth("--assets '" + prefix.File("missing") + "' --headless", xdg, installed).status, 2);
}

TEST(Executable, ASizeLargerThanTheScreenIsRefusedAsSuch) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    // The desktop bus library leaks at start-up by design: not ours to report.
    // The game's own status is echoed from inside: xvfb-run's may instead be
    // its clean-up's (5 when its scratch folder could not be removed).
    const Outcome r = RunShell("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 800x600x24' sh -c \"'" +
                               std::string(NODRETH_BINARY) +
                               "' --size 5000x4000 --scene RenderDemo 2>&1; echo nodreth-status=\\$?\"");
    EXPECT_NE(r.out.find("nodreth-status=2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--size 5000x4000 does not fit the screen (800x600)"), std::string::npos) << r.out;
}

TEST(Executable, ATraceThatCannotBeWrittenFailsTheRunSayingSo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    Testing::TempFolder data;
    const std::string dataDir = " --data-dir '" + data.Path() + "'";
    for (const std::string& run : {std::string("--headless --frames 3"),
                                   std::string("--headless --scenario '" NODRETH_SOURCE_DIR "/tests/scenarios/sample.json'")}) {
        SCOPED_TRACE(run);
        const Outcome r = RunNodreth(run + " --trace /dev/full" + dataDir);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("the trace could not be written to '/dev/full': No space left on device"), std::string::npos)
            << r.out;
    }
    EXPECT_NE(RunNodreth("--headless --frames 216001").out.find("from 0 to 216000 (an hour at 60 frames a second)"),
              std::string::npos);
}

// The benchmarks read a scenario's frame times from their file; a file that
// cannot be written fails the run, as a lost trace does.
TEST(Executable, AScenarioWritesItsFrameTimesOrFailsSayingSo) {
    Testing::TempFolder data;
    const std::string run = "--headless --scenario '" NODRETH_SOURCE_DIR "/tests/scenarios/sample.json' --trace /dev/null"
                            " --data-dir '" + data.Path() + "' --frame-times ";
    const std::string file = data.Path() + "/times.json";
    const Outcome written = RunNodreth(run + "'" + file + "'");
    ASSERT_EQ(written.status, 0) << written.out;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sample plays 2.5 s at 20 frames a second in its one scene, whose
    // first frame brings it to life (loading); the stop comes before a 51st.
    EXPECT_EQ(text.find("{\"frames\":50,\"loadingFrames\":1,"), 0u) << text;
    EXPECT_NE(text.find("\"Sample\":{\"frames\":49,"), std::string::npos) << text;
    if (std::filesystem::exists("/dev/full")) {
        const Outcome full = RunNodreth(run + "/dev/full");
        EXPECT_EQ(full.status, 2) << full.out;
        EXPECT_NE(full.out.find("cannot write the frame times to '/dev/full'"), std::string::npos) << full.out;
    }
}

TEST(Executable, BadOptionsGiveOneLineAndExitTwo) {
    for (const char* args : {"--bogus", "--headless --frames", "--headless --frames many", "--headless --frames 216001",
                             "--headless --frames 2147483647", "--at nan", "--at 1e38", "--at -1"}) {
        const Outcome run = RunNodreth(args);
        EXPECT_EQ(run.status, 2) << args;
        ASSERT_FALSE(run.out.empty()) << args;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
    }
}

} // namespace
