// Who calls the frame. A desktop runs a loop of ours, paced to the game's
// frame rate; a browser calls the frame itself, once per animation frame.
// So the frame is one function that does one frame's work and returns: it
// never loops, sleeps or waits.
#pragma once

#include <functional>

namespace Engine::Platform {

struct MainLoop {
    // One frame; false ends the loop.
    std::function<bool()> frame;
    // The frame rate the game asks for now (frames a second); 0: no pacing,
    // frames as fast as the host allows (a headless scenario run).
    std::function<int()> framesPerSecond;
    // Called once, after the last frame.
    std::function<void()> finished;
};

// Calls `loop.frame` until it returns false, then `loop.finished`. Between
// frames the workers get their turn (RunBetweenFrames). A desktop returns
// after `finished`; a browser returns at once and the page keeps calling,
// so nothing after this call may rely on the loop having run.
void RunMainLoop(MainLoop loop);

} // namespace Engine::Platform
