// Windowed runs: SDL2 window, OpenGL renderer, sound.
#include "app/Options.h"

#include <cstdio>

namespace App {

int RunWindowed(const Options&) {
    std::fprintf(stderr, "nodreth: the windowed runtime is not built yet; use --headless\n");
    return 1;
}

} // namespace App
