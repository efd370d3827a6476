// Paces the windowed loop to the game's target frame rate against a running
// deadline rather than frame by frame: sleeping whole milliseconds per frame
// (33 of 33.3 at 30 fps, 16 of 16.7 at 60) would run the game fast, and one
// slow frame must not be paid back with a burst of unpaced ones.
#pragma once

namespace Engine {

class FramePacer {
public:
    // Times in seconds on any steady clock. Call once per frame, after the
    // frame's work, with the clock now and the target rate (frames a second);
    // returns how long to sleep before starting the next frame.
    double SleepBeforeNextFrame(double now, int framesPerSecond);

private:
    double m_deadline = -1.0; // when the next frame is due; < 0 until the first frame
    int m_rate = 0;
};

} // namespace Engine
