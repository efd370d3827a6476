// Bullet's side of the physics layer, shared by the physics .cpp files only.
// Never include this from a header that gameplay includes.
#pragma once

#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic, Character };

// Broadphase groups. Statics never pair with statics; everything else pairs
// with everything, so kinematic bodies and movers see static triggers.
enum BodyGroup : int {
    GroupDynamic = 1,
    GroupStatic = 2,
    GroupKinematic = 4,
    GroupCharacter = 32,
    GroupAll = -1,
};

struct ColliderBody {
    uint32_t id = 0;
    BodyKind kind = BodyKind::Static;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // a btRigidBody for Dynamic and Kinematic
    btTransform lastPose;  // the pose last given to or taken from Bullet
    btVector3 lastScale{1, 1, 1};
    Vector3 lastObjectPosition{0.0f};
    Quaternion lastObjectRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocityBeforeStep{0.0f}; // contacts report the speed of the impact, not the rest after it
    btRigidBody* Rigid() const { return btRigidBody::upcast(object.get()); }
};

struct PhysicsImpl {
    explicit PhysicsImpl(PhysicsWorld& owner);
    ~PhysicsImpl();

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void SyncIn(Collider& collider, bool force);
    void SyncOut(Collider& collider);
    void CollectContacts(float dt);
    void Deliver();

    static Collider* ColliderOf(const btCollisionObject* object) {
        return static_cast<Collider*>(object->getUserPointer());
    }
    // The pose (with the shape centre applied) of a collider's object.
    static btTransform PoseOf(const Collider& collider, BodyKind kind);
    static btVector3 ScaleOf(const Collider& collider, BodyKind kind);

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    uint32_t nextId = 1;
    // Bumped whenever a collider other than a mover enters, leaves or moves,
    // so that a mover knows when nothing can have moved into it.
    uint64_t poseEpoch = 1;
    std::vector<Collider*> colliders; // in the world now
    std::vector<Collider*> stepping;  // a step's copy of colliders (kept to spare an allocation a step)
    std::vector<CharacterMover*> movers;

    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        Vector3 point{0.0f}, normal{0.0f}; // normal from b towards a
        Vector3 relativeVelocity{0.0f};    // a's minus b's
    };
    std::unordered_map<uint64_t, Pair> current;  // touching after the last step
    std::unordered_map<uint64_t, Pair> previous;
    std::unordered_map<CharacterMover*, std::vector<MoverHit>> moverContacts; // last reported set
};

inline btVector3 ToBullet(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBullet(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

} // namespace Engine
