// Walks its object over the navigation mesh towards a destination: speeds
// up and brakes with its acceleration, turns at its angular speed and stops
// within its stopping distance. Disable the component (as the monster's
// scene does) and it does nothing until enabled.
//
// SetDestination may be called every frame: the path is planned again only
// when the destination moved farther than the replan distance, the path
// was used up, or the navigation mesh changed.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace Engine {

class NavigationAgent : public Component {
public:
    float m_speed = 3.5f;             // top speed, world units per second
    float m_acceleration = 8.0f;      // world units per second squared
    float m_angularSpeed = 120.0f;    // turning, degrees per second
    float m_stoppingDistance = 0.0f;  // stops this close to the destination, world units
    float m_baseOffset = 0.0f;        // object origin above the mesh, world units
    bool m_autoBraking = true;        // slows down to stop at the destination
    bool isStopped = false;           // while true the agent stands still, keeping its path

    static constexpr float kReplanDistance = 0.3f; // world units the destination may drift unplanned

    // Heads for the reachable point nearest `target`; false when there is no mesh
    // or no way onto it (the agent then keeps its old path).
    bool SetDestination(Vector3 target);
    Vector3 Destination() const { return m_destination; }
    // Clears the path: the agent stands still until the next destination.
    void ResetPath();
    bool HasPath() const { return !m_corners.empty(); }
    bool PathIsPartial() const { return m_partial; }
    // Along the path, world units; 0 with no path.
    float RemainingDistance() const;
    Vector3 Velocity() const { return m_velocity; }
    const std::vector<Vector3>& Corners() const { return m_corners; }
    // Places the agent on the mesh at `point` and drops its path.
    bool Warp(Vector3 point);
    int ReplanCount() const { return m_replans; }

    // Makes sure the world has its navigation layer before the scene finishes
    // loading: agents sit disabled until gameplay wakes them, and a mesh is
    // only built for a scene that the layer saw come in.
    void OnCreated() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    bool Replan();

    Vector3 m_destination{0.0f};  // as asked
    Vector3 m_planned{0.0f};      // the destination the path was planned for
    bool m_hasDestination = false;
    bool m_partial = false;
    std::vector<Vector3> m_corners;
    size_t m_next = 0;            // index of the corner being walked to
    Vector3 m_velocity{0.0f};
    float m_currentSpeed = 0.0f;
    uint32_t m_meshVersion = 0;
    int m_replans = 0;
};

} // namespace Engine
