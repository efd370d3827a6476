// nodreth: the game's executable. Windowed by default; --headless runs
// without window or audio device.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: nodreth [options]\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "  --headless          run without window or audio device\n"
    "  --frames N          (headless) run N frames and exit\n";

bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "nodreth: %s (try --help)\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    int frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("nodreth %s\n", NODRETH_VERSION);
            return 0;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (i + 1 >= argc || !ParseInt(argv[i + 1], frames) || frames < 0)
                return Fail("--frames needs a whole number of frames");
            ++i;
        } else {
            return Fail("unknown option '" + std::string(arg) + "'");
        }
    }

    Engine::World world;
    if (headless) {
        const float frameTime = 1.0f / static_cast<float>(world.TargetFrameRate());
        if (frames < 0) frames = 1;
        world.StepFrames(frames, frameTime);
        return 0;
    }
    std::fprintf(stderr, "nodreth: the windowed runtime is not built yet; use --headless\n");
    return 1;
}
