// Steps a world until a condition holds: for work that other threads finish
// (a fetch, an ad load). Gives up after a few seconds of real time, so a
// broken service fails its test instead of hanging the suite.
#pragma once

#include "engine/core/World.h"

#include <chrono>
#include <thread>

namespace Testing {

template <class Done>
bool PumpUntil(Engine::World& world, Done done, float frame = 1.0f / 30.0f) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        world.Step(frame);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

} // namespace Testing
