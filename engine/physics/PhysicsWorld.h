// The physics layer of a world: owns Bullet's dynamics world, steps it in
// the fixed physics step and delivers contacts to components.
//
// One physics step (PhysicsStep, after every component's OnPhysicsStep):
//   1. static, kinematic and character colliders take their objects' poses;
//      a simulated body that gameplay moved is teleported there
//   2. Bullet steps once by the fixed step
//   3. simulated bodies write their poses back to their objects
//   4. contacts are compared with the last step's: trigger entered/exited
//      and collision entered go to every enabled component of both objects,
//      each through Guard, from a snapshot that skips colliders that left
//      the world meanwhile (a one-shot trigger that disables itself is safe)
#pragma once

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <memory>

namespace Engine {

struct PhysicsImpl;

class PhysicsWorld : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void PhysicsStep(float fixedDeltaTime) override;
    int Order() const override { return -100; } // before the services that read poses

    PhysicsSettings& Settings() { return m_settings; }
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = DefaultRaycastLayers);
    // Brings every static and kinematic collider to its object's pose now
    // (the step does this itself; queries between steps may want it).
    void SyncTransforms();
    int ColliderCount() const;

    World& GetWorld() const { return *m_world; }
    PhysicsImpl& Internal() { return *m_impl; } // engine-internal

private:
    World* m_world;
    PhysicsSettings m_settings;
    std::unique_ptr<PhysicsImpl> m_impl;
};

} // namespace Engine
