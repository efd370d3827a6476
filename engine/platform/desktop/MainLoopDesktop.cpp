// The desktop's loop: frames back to back, paced to the game's frame rate
// against a running deadline (FramePacer).
#include "engine/platform/MainLoop.h"

#include "engine/platform/Clock.h"
#include "engine/platform/System.h"
#include "engine/platform/Worker.h"
#include "engine/platform/FramePacer.h"

#include <chrono>
#include <thread>

namespace Engine::Platform {

void RunMainLoop(MainLoop loop) {
    FramePacer pacer;
    while (loop.frame()) {
        const int rate = loop.framesPerSecond ? loop.framesPerSecond() : 30;
        const double sleep = rate > 0 ? pacer.SleepBeforeNextFrame(Now(), rate) : 0.0;
        GetWorkers().RunBetweenFrames(sleep);
        ReapBrowsers();
        if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    }
    if (loop.finished) loop.finished();
}

} // namespace Engine::Platform
