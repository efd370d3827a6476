// Stops the game's time for as long as anything holds it paused: a
// full-screen advert, the pause panel. Game time, physics, routines and
// deferred calls stand still (the time scale is 0) and the mixer is silent;
// unscaled time (an advert's own countdown, the fade of a menu) goes on.
//
// Each holder names its reason; holding twice under one name is one hold.
// The scale the game had is given back when the last hold is released, so an
// advert that closes under the pause panel leaves the game paused.
#pragma once

#include "engine/core/World.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GamePause final : public WorldService {
public:
    explicit GamePause(World& world) : m_world(world) {}

    void Hold(std::string_view reason);
    void Release(std::string_view reason);
    bool IsPaused() const { return !m_reasons.empty(); }
    bool IsHeld(std::string_view reason) const;

private:
    World& m_world;
    std::vector<std::string> m_reasons;
    float m_timeScaleBefore = 1.0f; // the game's, given back with the last release
};

// Whether anything holds `world` paused (false for a world that never paused).
bool IsGamePaused(const World& world);

} // namespace Engine
