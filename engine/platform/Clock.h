// The device's clock: seconds on a steady clock that never jumps, for frame
// times and pacing. Game time is the world's Clock (engine/core/Time.h),
// which a test or a scenario sets; this is the wall the loop measures.
#pragma once

namespace Engine::Platform {

// Seconds since some fixed moment of this run (never goes back).
double Now();

} // namespace Engine::Platform
