// A simulated body: gives the first collider of its object mass, velocity
// and gravity. Further colliders on the object follow it kinematically.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace Engine {

class Collider;

class Rigidbody : public Component {
public:
    float m_mass = 1.0f;         // kilograms, above 0
    float m_drag = 0.0f;         // linear damping, 0..1 per second
    float m_angularDrag = 0.05f; // angular damping, 0..1 per second
    bool m_useGravity = true;
    bool m_isKinematic = false;  // moved by its transform only; pushes dynamic bodies

    Vector3 Velocity() const;    // units per second
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const; // radians per second
    void SetAngularVelocity(Vector3 velocity);
    // An instantaneous push in world coordinates: velocity changes by impulse / mass.
    void AddImpulse(Vector3 impulse);
    // A force in newtons applied over the next physics step.
    void AddForce(Vector3 force);
    bool IsSleeping() const;
    void WakeUp();
    // Applies changed designer fields to the simulation.
    void Refresh();

    void OnEnabled() override;
    void OnDisabled() override;

    // Engine-internal: the collider this body simulates, and whether the
    // body takes part in the simulation right now.
    Ref<Collider> m_primary;
    bool m_attached = false;
    Vector3 m_pendingVelocity{0.0f}; // kept while no collider carries the body
    Vector3 m_pendingAngularVelocity{0.0f};
    uint32_t m_appliedBody = 0; // the body Refresh last configured

private:
    void RefreshColliders();
};

} // namespace Engine
