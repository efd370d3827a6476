// Kinematic sweep-and-slide for the player's capsule: step up, slide along
// what the horizontal motion runs into, then settle down onto the floor.
// Every sweep stops a skin width short of what it hits, so the capsule rests
// a skin width above the floor and the next frame's pull finds it at once:
// it stands still instead of jittering.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

bool Solid(const btCollisionObject* o, const btCollisionObject* me) {
    if (o == me || !o->hasContactResponse()) return false; // triggers block nothing
    const Collider* c = PhysicsImpl::ColliderOf(o);
    const Collider* self = PhysicsImpl::ColliderOf(me);
    return c && self && &c->Object() != &self->Object();
}

bool IsTriangleMesh(const btCollisionObject* o) {
    return o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_me(me), m_dir((to - from).normalized()) {
        m_collisionFilterGroup = GroupCharacter;
        m_collisionFilterMask = GroupAll;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ClosestConvexResultCallback::needsCollision(proxy) || !Solid(o, m_me)) return false;
        if (IsTriangleMesh(o)) {
            m_meshes.push_back(o); // swept by MeshSweep, cheaper than Bullet's own
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop us.
        if (n.dot(m_dir) > -1e-4f) return btScalar(1);
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const btCollisionObject* m_me;
    btVector3 m_dir;
    mutable std::vector<const btCollisionObject*> m_meshes;
};

// Sweeps against a triangle mesh with one GJK cast per triangle: Bullet's
// own sweep runs conservative advancement per triangle, which costs several
// times more and made mesh floors the bulk of every Move.
struct MeshSweep : btTriangleConvexcastCallback {
    MeshSweep(const btConvexShape* shape, const btTransform& from, const btTransform& to, const btTransform& meshToWorld,
              btScalar margin, const btVector3& dir)
        : btTriangleConvexcastCallback(shape, from, to, meshToWorld, margin), m_dir(dir) {}

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(m_triangleCollisionMargin);
        btVoronoiSimplexSolver simplex;
        btGjkConvexCast cast(m_convexShape, &shape, &simplex);
        btConvexCast::CastResult result;
        result.m_fraction = btScalar(1);
        result.m_allowedPenetration = m_allowedPenetration;
        if (!cast.calcTimeOfImpact(m_convexShapeFrom, m_convexShapeTo, m_triangleToWorld, m_triangleToWorld, result))
            return;
        if (result.m_normal.length2() <= btScalar(1e-8) || result.m_fraction >= m_hitFraction) return;
        result.m_normal.normalize();
        reportHit(result.m_normal, result.m_hitPoint, result.m_fraction, partId, triangleIndex);
    }

    btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int, int) override {
        if (normal.dot(m_dir) > -1e-4f) return m_hitFraction; // sliding along or moving away
        m_hitFraction = fraction;
        m_normal = normal;
        m_point = point;
        m_hit = true;
        return fraction;
    }

    btVector3 m_dir;
    btVector3 m_normal{0, 0, 0}, m_point{0, 0, 0};
    bool m_hit = false;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCallback(const btCollisionObject* me) : m_me(me) {
        m_collisionFilterGroup = GroupCharacter;
        m_collisionFilterMask = GroupAll;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               Solid(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_me);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -cp.getDistance();
        if (depth <= m_deepest) return 0;
        const float sign = a->getCollisionObject() == m_me ? 1.0f : -1.0f;
        m_deepest = depth;
        m_push = cp.m_normalWorldOnB * sign * depth;
        return 0;
    }
    const btCollisionObject* m_me;
    float m_deepest = 1e-4f;
    btVector3 m_push{0, 0, 0};
};

struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    Vector3 normal{0.0f};
    Vector3 point{0.0f};
    Collider* collider = nullptr;
};

enum class Phase { Up, Side, Down };

} // namespace

struct MoverSolver {
    MoverSolver(CharacterMover& m, PhysicsImpl& i, btCollisionObject* self, const btConvexShape* s, float limit)
        : mover(m), impl(i), me(self), shape(s), cosLimit(limit) {}
    CharacterMover& mover;
    PhysicsImpl& impl;
    btCollisionObject* me;
    const btConvexShape* shape;
    float cosLimit;
    float highestGround = 0.0f; // world height: feet at the start plus the step offset
    // Results of one attempt.
    struct Outcome {
        std::vector<MoverHit> hits;
        CollisionFlags flags = CollisionFlags::None;
        bool grounded = false;
        bool blocked = false; // a wall or a slope over the limit stopped the horizontal motion
        float lowestBlock = 1e30f; // world height of the lowest point that blocked it
        Vector3 groundNormal{0.0f, 1.0f, 0.0f};
    } out;
    std::vector<MoverHit>& hits = out.hits;
    CollisionFlags& flags = out.flags;
    bool& grounded = out.grounded;
    Vector3& groundNormal = out.groundNormal;

    SweepHit Sweep(Vector3 from, Vector3 to) const {
        SweepHit out;
        const btVector3 a = ToBullet(from), b = ToBullet(to);
        if ((b - a).length2() < 1e-12f) return out;
        SweepCallback cb(me, a, b);
        btTransform ta(btQuaternion::getIdentity(), a), tb(btQuaternion::getIdentity(), b);
        impl.world.convexSweepTest(shape, ta, tb, cb, 0.0f);
        if (cb.hasHit()) {
            out.hit = true;
            out.fraction = cb.m_closestHitFraction;
            out.normal = glm::normalize(FromBullet(cb.m_hitNormalWorld));
            out.point = FromBullet(cb.m_hitPointWorld);
            out.collider = PhysicsImpl::ColliderOf(cb.m_hitCollisionObject);
        }
        for (const btCollisionObject* o : cb.m_meshes) {
            // Bullet's query is not marked const, though it changes nothing.
            auto* mesh = static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(o->getCollisionShape()));
            const btTransform& meshToWorld = o->getWorldTransform();
            const btTransform worldToMesh = meshToWorld.inverse();
            MeshSweep sweep(shape, ta, tb, meshToWorld, mesh->getMargin(), cb.m_dir);
            sweep.m_hitFraction = out.fraction;
            btVector3 boxMin, boxMax;
            shape->getAabb(btTransform(worldToMesh.getBasis() * tb.getBasis()), boxMin, boxMax);
            mesh->performConvexcast(&sweep, worldToMesh * a, worldToMesh * b, boxMin, boxMax);
            if (!sweep.m_hit) continue;
            out.hit = true;
            out.fraction = sweep.m_hitFraction;
            out.normal = glm::normalize(FromBullet(sweep.m_normal));
            out.point = FromBullet(sweep.m_point);
            out.collider = PhysicsImpl::ColliderOf(o);
        }
        return out;
    }

    // A capsule landing on the corner of a step touches it with a steep
    // normal; the ground just beyond the corner (away from the capsule's
    // axis) tells a step from a slope.
    bool OnWalkableEdge(Vector3 centre, const SweepHit& h) const {
        Vector3 normal, point;
        // Only a corner no higher than a step offset above the feet holds us:
        // a higher one is a ledge the capsule's side caught.
        return GroundBeyond(centre, h, normal, point) && normal.y >= cosLimit && point.y <= highestGround;
    }

    // A hit with a walkable normal may still be the rounded contact with a
    // corner: the ground just beyond it then faces another way.
    bool OnCorner(Vector3 centre, const SweepHit& h) const {
        if (h.normal.y > 0.999f) return false;
        Vector3 normal, point;
        return !GroundBeyond(centre, h, normal, point) || glm::dot(normal, h.normal) < 0.99f;
    }

    bool GroundBeyond(Vector3 centre, const SweepHit& h, Vector3& normal, Vector3& point) const {
        Vector3 outward(h.point.x - centre.x, 0.0f, h.point.z - centre.z);
        const float len = glm::length(outward);
        if (len < 1e-5f) return false;
        outward /= len;
        const btVector3 from = ToBullet(h.point + outward * 0.02f + Vector3(0.0f, 0.05f, 0.0f));
        const btVector3 to = from - btVector3(0, 0.1f, 0);
        struct Probe : btCollisionWorld::ClosestRayResultCallback {
            Probe(const btVector3& a, const btVector3& b, const btCollisionObject* self)
                : ClosestRayResultCallback(a, b), me(self) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return Solid(static_cast<const btCollisionObject*>(proxy->m_clientObject), me);
            }
            const btCollisionObject* me;
        } probe(from, to, me);
        impl.world.rayTest(from, to, probe);
        if (!probe.hasHit()) return false;
        normal = FromBullet(probe.m_hitNormalWorld.normalized());
        point = FromBullet(probe.m_hitPointWorld);
        return true;
    }

    void Record(const SweepHit& h, Vector3 dir, Phase phase) {
        hits.push_back({Ref<Collider>(h.collider), h.point, h.normal, dir});
        if (phase == Phase::Up) flags = flags | CollisionFlags::Above;
        else if (phase == Phase::Side) flags = flags | CollisionFlags::Sides;
        else flags = flags | CollisionFlags::Below;
    }

    Vector3 Slide(Vector3 p, Vector3 motion, int iterations, Phase phase) {
        const float skin = std::max(mover.m_skinWidth, 1e-3f);
        const Vector3 original = motion;
        Vector3 remaining = motion;
        for (int i = 0; i < iterations; ++i) {
            const float len = glm::length(remaining);
            if (len < 1e-6f) break;
            const Vector3 dir = remaining / len;
            const SweepHit h = Sweep(p, p + dir * (len + skin));
            if (!h.hit) {
                p += remaining;
                break;
            }
            const float travel = std::max(h.fraction * (len + skin) - skin, 0.0f);
            p += dir * travel;
            Record(h, dir, phase);
            Vector3 n = h.normal;
            bool walkable = n.y >= cosLimit;
            if (phase == Phase::Side && walkable && OnCorner(p, h)) walkable = false; // climbs by stepping only
            if (phase == Phase::Down && !walkable && OnWalkableEdge(p, h)) walkable = true;
            if (phase == Phase::Down && walkable) {
                grounded = true;
                groundNormal = n;
                break; // walkable ground holds the mover: no sliding down ramps
            }
            if (phase == Phase::Side && !walkable) {
                out.blocked = true;
                out.lowestBlock = std::min(out.lowestBlock, h.point.y);
                // Walls and slopes over the limit block horizontally only.
                n.y = 0.0f;
                if (glm::length(n) < 1e-5f) break;
                n = glm::normalize(n);
            }
            const Vector3 left = dir * (len - travel);
            remaining = left - n * glm::dot(left, n);
            if (glm::dot(remaining, original) <= 0.0f) break; // would turn back: a corner
        }
        return p;
    }

    Vector3 Attempt(Vector3 start, Vector3 motion, float stepUp) {
        std::vector<MoverHit> keep; // the hit list's buffer outlives the attempt
        keep.swap(out.hits);
        keep.clear();
        out = Outcome{};
        out.hits.swap(keep);
        const float up = std::max(motion.y, 0.0f);
        const float down = std::max(-motion.y, 0.0f);
        Vector3 p = start;
        if (up + stepUp > 0.0f) p = Slide(p, Vector3(0.0f, up + stepUp, 0.0f), 1, Phase::Up);
        const float stepped = std::clamp(p.y - start.y - up, 0.0f, stepUp);
        p = Slide(p, Vector3(motion.x, 0.0f, motion.z), 4, Phase::Side);
        const float drop = down + stepped;
        if (drop > 0.0f) p = Slide(p, Vector3(0.0f, -drop, 0.0f), 3, Phase::Down);
        return p;
    }

    Vector3 Recover(Vector3 p) {
        // Something may have been placed into the capsule: push out of the deepest overlap.
        for (int i = 0; i < 4; ++i) {
            me->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(p)));
            PenetrationCallback cb(me);
            impl.world.contactTest(me, cb);
            if (cb.m_deepest <= 1e-4f) break;
            p += FromBullet(cb.m_push);
        }
        return p;
    }
};

CollisionFlags CharacterMover::Move(Vector3 motion) {
    Transform& t = GetTransform();
    const float dt = Time::DeltaTime();
    if (glm::length(motion) < m_minMoveDistance) return m_flags;
    if (!m_body) {
        // Out of the physics world (disabled): the object moves unhindered.
        t.SetPosition(t.Position() + motion);
        return CollisionFlags::None;
    }
    PhysicsImpl& impl = GetWorld().Service<PhysicsWorld>().Internal();
    MoverSolver solver(*this, impl, m_body->object.get(), static_cast<const btConvexShape*>(m_body->shape.get()),
                       std::cos(glm::radians(glm::clamp(m_slopeLimit, 0.0f, 90.0f))));

    const Vector3 offset = t.Rotation() * m_center;
    const Vector3 origin = t.Position() + offset;
    // Nothing moved since our last move ended here: we cannot be inside anything.
    const bool settled = origin == m_lastEnd && impl.poseEpoch == m_lastEpoch;
    const Vector3 start = settled ? origin : solver.Recover(origin);
    solver.highestGround = start.y - m_height * 0.5f + std::max(m_stepOffset, 0.0f) + 1e-3f;
    const bool horizontal = motion.x != 0.0f || motion.z != 0.0f;
    const float stepUp = (m_grounded && horizontal) ? std::max(m_stepOffset, 0.0f) : 0.0f;

    solver.hits.swap(m_spareHits);
    Vector3 end = solver.Attempt(start, motion, 0.0f);
    const float feet = start.y - m_height * 0.5f;
    if (stepUp > 0.0f && solver.out.blocked && solver.out.lowestBlock <= feet + stepUp + m_skinWidth) {
        // Blocked low enough to be a step: try again stepping up over it. The
        // step counts only if it lands on walkable ground (not a slope over
        // the limit) and gets farther. A wall touched only higher up is no step.
        const MoverSolver::Outcome plain = solver.out;
        const Vector3 stepped = solver.Attempt(start, motion, stepUp);
        const bool lands = solver.grounded || stepped.y <= start.y + 1e-4f;
        auto flat = [&](Vector3 p) { return glm::length(Vector2(p.x - start.x, p.z - start.z)); };
        if (lands && flat(stepped) > flat(end) + 1e-4f) end = stepped;
        else solver.out = plain;
    }

    // Swapped, not copied: the two buffers take turns, sparing an allocation a move.
    m_hits.swap(solver.hits);
    solver.hits.swap(m_spareHits);
    m_flags = solver.flags;
    m_grounded = solver.grounded;
    m_groundNormal = solver.groundNormal;
    m_velocity = dt > 0.0f ? (end - origin) / dt : Vector3(0.0f);
    for (const MoverHit& h : m_hits) {
        const bool known = std::any_of(m_contactsSinceStep.begin(), m_contactsSinceStep.end(),
                                       [&](const MoverHit& k) { return k.collider == h.collider; });
        if (!known) m_contactsSinceStep.push_back(h);
    }
    m_movedSinceStep = true;

    t.SetPosition(end - offset);
    m_lastEnd = t.Position() + offset;
    m_lastEpoch = impl.poseEpoch;
    const btTransform pose(btQuaternion::getIdentity(), ToBullet(end));
    m_body->object->setWorldTransform(pose);
    m_body->lastPose = pose;
    impl.world.updateSingleAabb(m_body->object.get());
    return m_flags;
}

std::unique_ptr<btCollisionShape> CharacterMover::CreateShape() const {
    const float r = std::max(m_radius, 1e-3f);
    return std::make_unique<btCapsuleShape>(r, std::max(m_height - 2.0f * r, 0.0f));
}

} // namespace Engine

NODRETH_COMPONENT(Engine::CharacterMover) {
    type.Base<Engine::Collider>();
    type.Field("m_height", &Engine::CharacterMover::m_height).WorldUnits().AtLeast(0);
    type.Field("m_radius", &Engine::CharacterMover::m_radius).WorldUnits().AtLeast(0);
    type.Field("m_stepOffset", &Engine::CharacterMover::m_stepOffset).WorldUnits().AtLeast(0);
    type.Field("m_slopeLimit", &Engine::CharacterMover::m_slopeLimit).Degrees().Between(0, 180);
    type.Field("m_skinWidth", &Engine::CharacterMover::m_skinWidth).WorldUnits().AtLeast(0);
    type.Field("m_minMoveDistance", &Engine::CharacterMover::m_minMoveDistance).WorldUnits().AtLeast(0);
}
