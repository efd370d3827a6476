// Headless runs: no window, no audio device.
#include "app/Options.h"

#include "engine/core/World.h"

namespace App {

int RunHeadless(const Options& options) {
    Engine::World world;
    const float frameTime = 1.0f / static_cast<float>(world.TargetFrameRate());
    world.StepFrames(options.frames < 0 ? 1 : options.frames, frameTime);
    return 0;
}

} // namespace App
