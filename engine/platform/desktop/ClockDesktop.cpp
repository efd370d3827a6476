/*
 * Seconds on the steady clock since the first call, which itself gives about zero.
 */
#include "engine/platform/Clock.h"

#include <chrono>

namespace Engine::Platform {

double Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Engine::Platform
