#include "engine/platform/FramePacer.h"

#include <algorithm>

namespace Engine {

double FramePacer::SleepBeforeNextFrame(double now, int framesPerSecond) {
    const double period = 1.0 / std::max(1, framesPerSecond);
    // The first frame, or a new rate: the schedule starts from this frame.
    if (m_deadline < 0.0 || framesPerSecond != m_rate) m_deadline = now;
    m_rate = framesPerSecond;
    m_deadline += period;
    // More than a frame behind (a slow load, a dragged window): start the
    // schedule afresh instead of running the missed frames back to back.
    if (now > m_deadline + period) m_deadline = now;
    return std::max(0.0, m_deadline - now);
}

} // namespace Engine
