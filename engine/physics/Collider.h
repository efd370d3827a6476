// Colliders: the shapes that physics, ray casts and triggers see, following
// their object's transform. A collider on an object with an enabled
// Rigidbody is simulated; otherwise it is static and follows its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

#include <memory>
#include <vector>

class btCollisionShape;

namespace Engine {

class Mesh;
class Rigidbody;
struct ColliderBody; // Bullet's side of a collider, in PhysicsInternal.h

class Collider : public Component {
public:
    Vector3 m_center{0.0f}; // local offset of the shape from the object's origin
    bool m_isTrigger = false; // a trigger volume reports overlaps and blocks nothing

    Collider();
    ~Collider() override;

    bool IsTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger);
    // The enabled rigid body on this object that simulates this collider, or empty.
    Ref<Rigidbody> AttachedRigidbody() const;
    // Whether the collider is in the physics world now (enabled in an active object).
    bool InPhysicsWorld() const { return m_body != nullptr; }
    // Rebuilds the shape after a designer field changed at run time.
    void Refresh();

    void OnEnabled() override;
    void OnDisabled() override;

    // Bullet's shape for this collider, unscaled (the world applies the
    // object's scale). Engine-internal.
    virtual std::unique_ptr<btCollisionShape> CreateShape() const = 0;
    // World-space triangles of the shape for the navigation mesh build;
    // shapes that are not walkable geometry add nothing.
    virtual void AppendTriangles(std::vector<Vector3>& /*vertices*/, std::vector<int>& /*indices*/) const {}

    std::unique_ptr<ColliderBody> m_body; // engine-internal; empty while out of the world
};

class BoxCollider : public Collider {
public:
    Vector3 m_size{1.0f}; // full extents in local units
    std::unique_ptr<btCollisionShape> CreateShape() const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
};

class SphereCollider : public Collider {
public:
    float m_radius = 0.5f; // local units
    std::unique_ptr<btCollisionShape> CreateShape() const override;
};

// Upright (along the local y axis).
class CapsuleCollider : public Collider {
public:
    float m_radius = 0.5f; // local units
    float m_height = 2.0f; // end to end, at least twice the radius
    std::unique_ptr<btCollisionShape> CreateShape() const override;
};

// A static triangle mesh. On an object with a Rigidbody it acts as a
// kinematic body (concave meshes are never simulated).
class MeshCollider : public Collider {
public:
    Ref<Mesh> m_mesh;
    std::unique_ptr<btCollisionShape> CreateShape() const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
};

} // namespace Engine
