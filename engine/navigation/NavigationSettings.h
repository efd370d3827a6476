// Per-scene settings of the navigation mesh build: the size of the agents
// that walk it and how fine the build samples the level.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class NavigationSettings : public Component {
public:
    float m_agentRadius = 0.5f;  // world units kept clear of walls
    float m_agentHeight = 2.0f;  // world units of headroom needed
    float m_agentClimb = 0.4f;   // highest ledge walked up, world units
    float m_agentSlope = 45.0f;  // steepest walkable ground, degrees
    float m_cellSize = 0.15f;    // horizontal sampling, world units
    float m_cellHeight = 0.1f;   // vertical sampling, world units

    // A scene that states its settings wants a mesh: the navigation layer
    // must exist by the time the scene loader reports the scene built.
    void OnCreated() override;
};

} // namespace Engine
