// The browser's loop: the page calls the frame. Paced, once per animation
// frame whose time under the game's rate is due (a display may run at 60 or
// 120 Hz); unpaced, as many frames as fit in a slice of the page's time, then
// the page gets its turn back (its events, its fetches) before the next slice.
#include "engine/platform/MainLoop.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Worker.h"

#include <emscripten.h>

#include <algorithm>

namespace Engine::Platform {

namespace {

// Unpaced frames run for this long (seconds) before the page has its turn.
constexpr double kSlice = 0.03;

struct WebLoop {
    MainLoop loop;
    bool paced = true;
    double previous = -1.0; // when the last paced frame began
};

int Rate(const WebLoop& l) { return l.loop.framesPerSecond ? l.loop.framesPerSecond() : 30; }

// Ends the loop from inside its own callback: nothing of it runs after this.
void End(WebLoop* l) {
    emscripten_cancel_main_loop();
    if (l->loop.finished) l->loop.finished();
    delete l;
}

void Tick(void* arg) {
    auto* l = static_cast<WebLoop*>(arg);
    const double now = Now();
    if (l->paced) {
        const double period = 1.0 / std::max(1, Rate(*l));
        // A little early is on time: animation frames jitter by a millisecond or two.
        if (l->previous >= 0.0 && now - l->previous < period - 0.004) return;
        l->previous = now;
        if (!l->loop.frame()) return End(l);
        // Background work runs in what is left of the frame's time: a page has no threads.
        GetWorkers().RunBetweenFrames(std::max(0.002, period * 0.8 - (Now() - now)));
        return;
    }
    do {
        if (!l->loop.frame()) return End(l);
        GetWorkers().RunBetweenFrames(0.0);
    } while (Now() - now < kSlice);
}

} // namespace

void RunMainLoop(MainLoop loop) {
    auto* l = new WebLoop{std::move(loop)};
    l->paced = Rate(*l) > 0;
    emscripten_set_main_loop_arg(Tick, l, 0, false);
    if (!l->paced) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

} // namespace Engine::Platform
