// nodreth: the game's executable. Windowed by default; --headless runs
// without window or audio device; `nodreth validate` checks the data.
#include "app/Options.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Session.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Worker.h"
#include "engine/scene/Assets.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenario/Scenario.h"
#include "engine/services/RemoteSettings.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Printed whole by --help. The parser in main never reads this text, so an option, default or
// limit changed there has to be changed here by hand as well.
constexpr const char* kUsage =
    "usage: nodreth [options]\n"
    "       nodreth validate [--assets DIR] [FILES...]\n"
    "       nodreth soak [--hours H] [--data-dir DIR] SCENARIOS...\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "  --headless          run without window or audio device\n"
    "  --frames N          (headless, no scenario) run N frames and exit (default 1)\n"
    "  --scenario FILE     run a scenario file and print its trace (in the window\n"
    "                      unless --headless; screenshot steps need the window)\n"
    "  --trace FILE        write the trace to FILE instead of stdout\n"
    "  --frame-times FILE  (headless, with a scenario) write how long its frames\n"
    "                      took to FILE, as JSON (the benchmarks' figures)\n"
    "  --scene NAME        start in scene NAME (assets/scenes/NAME.json) instead of\n"
    "                      Start, the scene both windowed and headless runs start in;\n"
    "                      RenderDemo is a room built in code (headless it runs\n"
    "                      without being drawn)\n"
    "  --assets DIR        read scenes and assets from DIR; by default the assets\n"
    "                      installed beside the binary (BIN/../share/nodreth), else\n"
    "                      the source tree it was built from, else ./assets\n"
    "  --data-dir DIR      keep the player's data (preferences) in DIR (default\n"
    "                      $XDG_DATA_HOME/nodreth, else ~/.local/share/nodreth)\n"
    "  --remote-settings URL  fetch the remote settings from URL (http or https),\n"
    "                      instead of the address the first scene names\n"
    "  --fullscreen        open the window full screen\n"
    "  --size WxH          window size in pixels (default 1280x720; at most the\n"
    "                      screen's size)\n"
    "  --model FILE        show the model FILE (.glb or .gltf) turning under a light\n"
    "  --clip NAME         ...playing its clip NAME (default: its first clip)\n"
    "  --screenshot FILE   write a PNG of the window to FILE...\n"
    "  --at SECONDS        ...after this many seconds of game time\n"
    "validate checks scene and asset files (default: everything in the assets\n"
    "folder) and prints every error, one per line.\n"
    "soak plays the scenarios over and over, headless, for H hours of game time\n"
    "(at least once), printing memory and engine counts once per loop.\n"
    "Exit codes: 0 done, 1 the run failed (a scene, a scenario step, no display),\n"
    "2 bad command line or file.\n";

// True only when the whole text is one number that fits an int: from_chars stops at the first
// character it can't use, and ptr == end demands that none is left. "12x" stops at the x and
// fails, as do "", "+5" and " 5". On failure out may already hold the leading digits (12 here), so
// callers must not use it.
bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Same whole-text rule as ParseInt, but "inf" and "nan" count as numbers here, so each caller has
// to check the range itself.
bool ParseFloat(std::string_view text, float& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Only prints and hands back exit code 2; it does not end the program. Callers must write return
// Fail(...), or parsing would carry on with a bad value.
int Fail(const std::string& message) {
    std::fprintf(stderr, "nodreth: %s (try --help)\n", message.c_str());
    return 2;
}

} // namespace

// Reads the arguments left to right into o, settles the assets folder, then hands o to one of four
// runs, whose result becomes the exit code. A bad argument ends it before any run starts. When an
// option that takes a value is repeated, the last one wins.
int main(int argc, char** argv) {
    // Owns what the command line sets for the whole process; puts it back on the way out.
    Engine::Session session;
    App::Options o;
    int first = 1;
    // The mode word counts only as the first argument: in "nodreth --headless validate" the second
    // word is refused as an unknown option.
    if (argc > 1 && std::string_view(argv[1]) == "validate") {
        o.validate = true;
        first = 2;
    } else if (argc > 1 && std::string_view(argv[1]) == "soak") {
        // Soak is a headless run too, so the audio setup further down sees headless set without
        // the option being given.
        o.soak = o.headless = true;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the argument after the option and moves the loop's own i past it, hence the
        // capture by reference. For "--frames 10 --headless", i goes from 1 to 2 here and the loop
        // then goes on to 3. Null means the command line ended, so callers test for that before
        // reading the text.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        // Acts as soon as it is reached: a bad argument before it still fails with 2, and those
        // after it are never looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("nodreth %s\n", NODRETH_VERSION);
            return 0;
        }
        // Has to come before the validate branch, which refuses every argument starting with "--"
        // and would turn this one away too.
        if (arg == "--assets") {
            const char* v = value("folder");
            if (!v || !*v) return Fail("--assets needs a folder");
            o.assets = v;
        } else if (o.validate) {
            if (arg.starts_with("--")) return Fail("validate takes file names, not '" + std::string(arg) + "'");
            o.files.emplace_back(arg);
        } else if (o.soak && arg == "--hours") {
            const char* v = value("hours");
            float hours = 0.0f;
            // Written as "not within the range" because comparisons with nan are false: hours < 0
            // || hours > 1000 would let it through.
            if (!v || !ParseFloat(v, hours) || !(hours >= 0.0f && hours <= 1000.0f))
                return Fail("--hours needs a number of hours of game time from 0 to 1000");
            o.soakHours = hours;
        } else if (o.soak && !arg.starts_with("--")) {
            // Bare words are scenario files only in a soak. Its other options fall through to the
            // branches below, which is how --data-dir works there.
            o.files.emplace_back(arg);
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--frames") {
            const char* v = value("frames");
            // Bounded as a scenario is: a run must end.
            if (!v || !ParseInt(v, o.frames) || o.frames < 0 || o.frames > Engine::Scenario::MaxFrame)
                return Fail("--frames needs a whole number of frames from 0 to " + std::to_string(Engine::Scenario::MaxFrame) +
                            " (an hour at 60 frames a second)");
        } else if (arg == "--scenario" || arg == "--trace" || arg == "--scene" || arg == "--data-dir" ||
                   arg == "--screenshot" || arg == "--model" || arg == "--clip" || arg == "--frame-times") {
            const char* v = value("file");
            // An empty value is refused because an empty string in o means "not given", as the
            // dataDir test near the end shows.
            if (!v || !*v) return Fail(std::string(arg) + " needs a value");
            // The last arm takes whatever the others don't name. An option added to the condition
            // above but not to this chain would overwrite o.screenshot.
            std::string& target = arg == "--scenario" ? o.scenario
                                  : arg == "--trace"  ? o.trace
                                  : arg == "--scene"  ? o.scene
                                  : arg == "--data-dir" ? o.dataDir
                                  : arg == "--model"  ? o.model
                                  : arg == "--clip"   ? o.clip
                                  : arg == "--frame-times" ? o.frameTimes
                                                        : o.screenshot;
            target = v;
        } else if (arg == "--remote-settings") {
            const char* v = value("url");
            // A missing value becomes "", which fails the prefix test below, so one message covers
            // both mistakes.
            const std::string url = v ? v : "";
            if (!url.starts_with("http://") && !url.starts_with("https://"))
                return Fail("--remote-settings needs an http:// or https:// address");
            Engine::RemoteSettings::SetCommandLineUrl(url);
        } else if (arg == "--size") {
            const char* v = value("size");
            const std::string_view s = v ? v : "";
            const size_t x = s.find('x');
            // "1280x720" splits at the first x into "1280" and "720"; "1280x720x2" leaves "720x2",
            // which ParseInt refuses. The npos test must come first: npos + 1 wraps to 0, so a
            // plain "1280" would otherwise be read as both width and height.
            if (x == std::string_view::npos || !ParseInt(s.substr(0, x), o.width) ||
                !ParseInt(s.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0)
                return Fail("--size needs WIDTHxHEIGHT, such as 1280x720");
            o.sizeGiven = true;
        } else if (arg == "--at") {
            const char* v = value("seconds");
            // "nan" parses, and no frame's time is ever past it: a run that never ends.
            if (!v || !ParseFloat(v, o.screenshotAt) || !(o.screenshotAt >= 0.0f && o.screenshotAt <= 3600.0f))
                return Fail("--at needs a number of seconds from 0 to 3600");
        } else {
            return Fail("unknown option '" + std::string(arg) + "'");
        }
    }
    if (!o.assets.empty()) {
        std::error_code ec;
        // With an error_code, a path that can't be examined gives false instead of throwing, so it
        // ends in this message too.
        if (!std::filesystem::is_directory(o.assets, ec)) return Fail("--assets '" + o.assets + "' is not a folder");
        // Made absolute so that the root doesn't depend on the current folder later on.
        Engine::Assets::SetRoot(std::filesystem::absolute(o.assets, ec).string());
    } else if (!Engine::Assets::DefaultRootFound()) {
        // Without this, the first scene would be reported missing from a folder the player never chose.
        std::string searched;
        for (const std::string& folder : Engine::Assets::DefaultRootCandidates())
            searched += (searched.empty() ? "" : ", ") + folder;
        return Fail("no assets found: none of " + searched + " holds a scenes/ folder; give --assets DIR");
    }
    // Leaves before the data folder, preferences and audio are set up, which only the playing
    // modes go on to do.
    if (o.validate) return App::RunValidate(o);
    // Must come before the preferences line, which reads the folder back through DataFolder().
    Engine::SetDataFolder(o.dataDir.empty() ? Engine::DefaultDataFolder() : o.dataDir);
    Engine::Prefs::SetFolder(Engine::DataFolder());
    Engine::Audio::SetHeadless(o.headless); // windowed runs open the sound device
    // Soak is tested first because it also sets headless and would otherwise go to RunHeadless.
    // The result is kept while the workers shut down.
    const int code = o.soak ? App::RunSoak(o) : o.headless ? App::RunHeadless(o) : App::RunWindowed(o);
    // The worlds are gone and their tasks cancelled; a job stuck in a call
    // nothing can wake must not keep the game from ending.
    if (!Engine::Platform::GetWorkers().Shutdown(2.0))
        std::fprintf(stderr, "nodreth: a background task did not stop; exiting without it\n");
    // A worker that would not stop is reported on stderr but leaves the run's exit code as it was.
    return code;
}
