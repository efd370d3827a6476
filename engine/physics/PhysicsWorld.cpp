// Steps Bullet in the fixed physics step, keeps bodies and objects in step
// and turns Bullet's contact manifolds into enter and exit notifications.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace Engine {

// ---- Layers -----------------------------------------------------------------

namespace {
// Built on first use, so it works whatever the order of static initialisation. Slots not set here
// stay empty strings, which Name returns as they are.
std::array<std::string, Layers::Count>& LayerNames() {
    static std::array<std::string, Layers::Count> names = [] {
        std::array<std::string, Layers::Count> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// The smaller id goes in the high half, so (7, 3) and (3, 7) give the same key. Remove takes the
// halves apart again to find a collider's pairs.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}
} // namespace

const std::string& Layers::Name(int layer) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    if (layer < 0 || layer >= Count) return none;
    return LayerNames()[static_cast<size_t>(layer)];
}

int Layers::FromName(std::string_view name) {
    // Without this an empty name would match the first unnamed slot, 3.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i)
        if (LayerNames()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 8 || layer >= Count) return; // built-in layers keep their names
    LayerNames()[static_cast<size_t>(layer)] = std::move(name);
}

// ---- Physics (the running world) ----------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    return World::Get().Service<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask);
}

PhysicsSettings& Physics::Settings() { return World::Get().Service<PhysicsWorld>().Settings(); }

// ---- PhysicsImpl --------------------------------------------------------------

PhysicsImpl::PhysicsImpl(PhysicsWorld& o) : owner(o) {
    // Runs inside PhysicsWorld's constructor, so the settings must already be constructed by then.
    // PhysicsStep sets gravity again before each step.
    world.setGravity(ToBullet(owner.Settings().gravity));
    // Static colliders refresh their bounds themselves when they move (SyncIn);
    // refreshing all of them every step was most of the cost of a quiet level.
    world.setForceUpdateAllAabbs(false);
}

// Every object leaves Bullet's world before any body is freed, since the world holds plain
// pointers to them. Resetting m_body then makes surviving colliders report that they are out of
// the world.
PhysicsImpl::~PhysicsImpl() {
    for (Collider* c : colliders)
        if (c->m_body && c->m_body->object) world.removeCollisionObject(c->m_body->object.get());
    for (Collider* c : colliders) c->m_body.reset();
}

// A mover ignores its object's scale and drops its rotation, though the rotation still turns the
// centre offset. For the other kinds TransformPoint places the centre, and SyncOut has to undo
// exactly that.
btTransform PhysicsImpl::PoseOf(const Collider& collider, BodyKind kind) {
    const Transform& t = collider.Object().GetTransform();
    if (kind == BodyKind::Character) // always upright, sized in world units
        return btTransform(btQuaternion::getIdentity(), ToBullet(t.Position() + t.Rotation() * collider.m_center));
    const Quaternion rotation = t.Rotation();
    const Vector3 position = t.TransformPoint(collider.m_center);
    return btTransform(ToBullet(rotation), ToBullet(position));
}

btVector3 PhysicsImpl::ScaleOf(const Collider& collider, BodyKind kind) {
    if (kind == BodyKind::Character) return {1, 1, 1}; // sized in world units
    // A mirrored scale of -2 sizes the shape as 2, and a zero scale becomes 0.0001 so the shape
    // never collapses.
    const Vector3 s = glm::abs(collider.Object().GetTransform().LossyScale());
    return ToBullet(glm::max(s, Vector3(1e-4f)));
}

// Builds the shape, chooses the body kind, creates Bullet's object and registers it. SyncIn and
// SyncOut go by the kind chosen here and do not revise it, so a different kind needs Remove and
// Add.
void PhysicsImpl::Add(Collider& collider) {
    if (collider.m_body) return;
    auto body = std::make_unique<ColliderBody>();
    // Ids start at 1, which leaves 0 for Deliver to use for a collider without a body.
    body->id = nextId++;
    body->shape = collider.CreateShape();
    if (!body->shape) return; // nothing to collide with (a mesh collider without a mesh)

    Rigidbody* rigid = nullptr;
    // Tested before the Rigidbody, so a mover stays a Character even on an object that has one.
    if (auto* mover = dynamic_cast<CharacterMover*>(&collider)) {
        body->kind = BodyKind::Character;
        movers.push_back(mover);
    } else if (Ref<Rigidbody> rb = collider.Object().FindComponent<Rigidbody>(); rb && rb->m_attached) {
        // The first collider added becomes the body's primary, the only one that can be simulated;
        // later ones on the object become kinematic followers. The second test lets the primary
        // keep its role when Refresh adds it again.
        const bool primary = !rb->m_primary.IsValid() || rb->m_primary.TryGet() == &collider;
        const bool concave = body->shape->isConcave();
        if (primary) rb->m_primary = Ref<Collider>(collider);
        body->kind = (primary && !rb->m_isKinematic && !concave) ? BodyKind::Dynamic : BodyKind::Kinematic;
        if (primary) rigid = rb.Get();
    }

    body->lastScale = ScaleOf(collider, body->kind);
    // Must precede calculateLocalInertia, which works from the scaled dimensions.
    body->shape->setLocalScaling(body->lastScale);
    const btTransform pose = PoseOf(collider, body->kind);
    body->lastPose = pose;
    body->lastObjectPosition = collider.Object().GetTransform().Position();
    body->lastObjectRotation = collider.Object().GetTransform().Rotation();

    int group = GroupStatic;
    // All bits except GroupStatic. Bullet pairs two objects only if each one's group is in the
    // other's mask, so two statics never pair.
    int mask = GroupAll ^ GroupStatic;
    if (body->kind == BodyKind::Dynamic || body->kind == BodyKind::Kinematic) {
        // Only a primary can be Dynamic, so rigid is set whenever it is read here. The floor
        // matters because Bullet treats a mass of 0 as immovable.
        const float mass = body->kind == BodyKind::Dynamic ? std::max(rigid->m_mass, 1e-4f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) body->shape->calculateLocalInertia(mass, inertia);
        // There is no motion state: SyncIn writes the body's world transform and SyncOut reads it
        // directly.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->shape.get(), inertia);
        info.m_startWorldTransform = pose;
        auto rb = std::make_unique<btRigidBody>(info);
        if (body->kind == BodyKind::Kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet skips a pair when both objects are inactive. Static colliders are put to
            // sleep below, so this body must stay awake to be tested against them.
            rb->setActivationState(DISABLE_DEACTIVATION);
            group = GroupKinematic;
            mask = GroupAll;
        } else {
            group = GroupDynamic;
            mask = GroupAll;
        }
        body->object = std::move(rb);
    } else {
        body->object = std::make_unique<btCollisionObject>();
        body->object->setCollisionShape(body->shape.get());
        body->object->setWorldTransform(pose);
        if (body->kind == BodyKind::Character) {
            body->object->setCollisionFlags(body->object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Kept awake for the same reason as kinematic bodies: a resting mover must still be
            // tested against sleeping static triggers.
            body->object->setActivationState(DISABLE_DEACTIVATION);
            group = GroupCharacter;
            mask = GroupAll;
        } else {
            body->object->setCollisionFlags(body->object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            // Asleep, so that Bullet neither refreshes its bounds every step
            // nor tests it against other sleepers; SyncIn moves it when needed.
            body->object->setActivationState(ISLAND_SLEEPING);
        }
    }
    // Bullet still builds manifolds for such an object, which CollectContacts needs, but its
    // solver applies no push.
    if (collider.m_isTrigger)
        body->object->setCollisionFlags(body->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // ColliderOf casts this back from void*, so it must be stored as a Collider* and not as a
    // pointer to a derived class.
    body->object->setUserPointer(&collider);

    btCollisionObject* raw = body->object.get();
    // Ownership moves before registration, so the collider already counts as in the world when
    // rigid->Refresh() runs. raw stays valid, since the object itself does not move.
    collider.m_body = std::move(body);
    if (btRigidBody* rb = collider.m_body->Rigid()) {
        world.addRigidBody(rb, group, mask);
        // Comes after addRigidBody, which gives a dynamic body the world's gravity and would
        // overwrite a gravity set earlier.
        if (rigid) {
            rigid->Refresh();
        }
    } else {
        world.addCollisionObject(raw, group, mask);
    }
    // The body's followers (further colliders on its object) must not push it.
    if (collider.m_body->kind == BodyKind::Dynamic || collider.m_body->kind == BodyKind::Kinematic) {
        for (auto& other : collider.Object().GetComponents<Collider>()) {
            Collider* o = other.TryGet();
            // A sibling without a body yet is skipped; if it joins as dynamic or kinematic, its
            // own Add makes the link.
            if (!o || o == &collider || !o->m_body) continue;
            // Set on both objects, as each keeps its own ignore list.
            raw->setIgnoreCollisionCheck(o->m_body->object.get(), true);
            o->m_body->object->setIgnoreCollisionCheck(raw, true);
        }
    }
    // Only colliders with a body get this far, so code that walks this list may use m_body without
    // a test.
    colliders.push_back(&collider);
    ++poseEpoch;
}

// Takes the object out of Bullet's world first and frees it only after every reference to it has
// been cleared. Does nothing for a collider that never got a body.
void PhysicsImpl::Remove(Collider& collider) {
    if (!collider.m_body) return;
    world.removeCollisionObject(collider.m_body->object.get());
    const uint32_t id = collider.m_body->id;
    // Pairs with a collider that left end silently: no exit, nothing later.
    for (auto* map : {&current, &previous})
        for (auto it = map->begin(); it != map->end();)
            it = ((it->first >> 32) == id || (it->first & 0xFFFFFFFFu) == id) ? map->erase(it) : std::next(it);
    // Siblings may still list this object as ignored. The entry must go before the object is
    // freed, or it would be left pointing at dead memory.
    for (Collider* other : colliders)
        if (other != &collider && other->m_body)
            other->m_body->object->setIgnoreCollisionCheck(collider.m_body->object.get(), false);
    collider.m_body.reset();
    ++poseEpoch;
    colliders.erase(std::remove(colliders.begin(), colliders.end(), &collider), colliders.end());
    // The cast needs a whole object: it works from OnDisabled, but inside ~Collider the
    // CharacterMover part would already be gone.
    if (auto* mover = dynamic_cast<CharacterMover*>(&collider)) {
        movers.erase(std::remove(movers.begin(), movers.end(), mover), movers.end());
        // The map is keyed by plain pointer, so an entry must not outlive its mover.
        moverContacts.erase(mover);
    }
}

// Carries the object's transform into Bullet, and skips unchanged ones unless forced. The collider
// must be in the world, as m_body is used without a test.
void PhysicsImpl::SyncIn(Collider& collider, bool force) {
    ColliderBody& body = *collider.m_body;
    const Transform& t = collider.Object().GetTransform();
    if (body.kind == BodyKind::Dynamic) {
        // A simulated body follows its object only when gameplay moved it.
        const Vector3 p = t.Position();
        const Quaternion q = t.Rotation();
        // An exact comparison works because SyncOut records what it wrote, so the simulation's own
        // movement does not look like a move by gameplay. Scale is not compared: a dynamic body
        // takes a new scale only when it is added again.
        if (!force && p == body.lastObjectPosition && q == body.lastObjectRotation) return;
        const btTransform pose = PoseOf(collider, body.kind);
        body.object->setWorldTransform(pose);
        if (btRigidBody* rb = body.Rigid()) {
            rb->setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise stay put at its new place, even in mid-air.
            rb->activate(true);
        }
        // Recorded so that SyncOut does not write the pose back if the step leaves the body there.
        body.lastPose = pose;
        body.lastObjectPosition = p;
        body.lastObjectRotation = q;
        ++poseEpoch;
        return;
    }
    const btTransform pose = PoseOf(collider, body.kind);
    const btVector3 scale = ScaleOf(collider, body.kind);
    // Never true for a mover, whose scale is fixed at 1, so the epoch still counts only other
    // colliders.
    if (scale != body.lastScale) {
        ++poseEpoch;
        body.shape->setLocalScaling(scale);
        body.lastScale = scale;
        world.updateSingleAabb(body.object.get());
    }
    if (!force && pose == body.lastPose) return;
    body.object->setWorldTransform(pose);
    if (btRigidBody* rb = body.Rigid()) rb->setInterpolationWorldTransform(pose);
    body.lastPose = pose;
    // Movers are left out because the epoch tells a mover whether anything else has moved; its own
    // moves must not count.
    if (body.kind != BodyKind::Character) ++poseEpoch;
    // Needed by hand: the constructor turned off the refresh of all bounds, so without this
    // queries would still find a static collider at its old place.
    world.updateSingleAabb(body.object.get());
}

// Writes the result of a step back to the object. Only dynamic bodies are driven by Bullet; for
// the others the object's transform is the source.
void PhysicsImpl::SyncOut(Collider& collider) {
    ColliderBody& body = *collider.m_body;
    if (body.kind != BodyKind::Dynamic) return;
    const btTransform& pose = body.object->getWorldTransform();
    if (pose == body.lastPose) return;
    Transform& t = collider.Object().GetTransform();
    const Quaternion q = FromBullet(pose.getRotation());
    const Vector3 scale = t.LossyScale();
    // Reverses PoseOf. With the body at y = 5, a centre of (0, 1, 0), scale 2 and no rotation, the
    // object goes to y = 3.
    const Vector3 p = FromBullet(pose.getOrigin()) - q * (collider.m_center * scale);
    t.SetPositionAndRotation(p, q);
    body.lastPose = pose;
    ++poseEpoch;
    // Read back from the transform and not taken from p and q, since passing through a parent can
    // round them and SyncIn compares exactly.
    body.lastObjectPosition = t.Position();
    body.lastObjectRotation = t.Rotation();
}

namespace {
Vector3 VelocityOf(const btCollisionObject* o, const Collider* c) {
    // Comes before the rigid body test because after the step Bullet's own velocity already
    // includes the bounce or stop. Kinematic bodies fall through to Bullet's value, movers give
    // that of their last Move, and statics give zero.
    if (c && c->m_body && c->m_body->kind == BodyKind::Dynamic) return c->m_body->velocityBeforeStep;
    if (const btRigidBody* rb = btRigidBody::upcast(o)) return FromBullet(rb->getLinearVelocity());
    if (auto* mover = dynamic_cast<const CharacterMover*>(c)) return mover->Velocity();
    return Vector3(0.0f);
}
} // namespace

// Rebuilds current from Bullet's manifolds and then from the movers' own hits; the last step's set
// moves to previous so Deliver can compare the two.
void PhysicsImpl::CollectContacts(float /*dt*/) {
    previous.swap(current);
    current.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        int deepest = -1;
        float depth = 0.001f; // touching within a millimetre counts
        for (int p = 0; p < points; ++p) {
            const float d = m->getContactPoint(p).getDistance();
            // Distances are negative when shapes overlap, so the smallest is the deepest. From
            // 0.0005, -0.02 and 0.01 this picks the second; if all exceed 0.001 the pair does not
            // count as touching.
            if (d <= depth) {
                depth = d;
                deepest = p;
            }
        }
        if (deepest < 0) continue;
        Collider* a = ColliderOf(m->getBody0());
        Collider* b = ColliderOf(m->getBody1());
        if (!a || !b || !a->m_body || !b->m_body) continue;
        const bool trigger = a->m_isTrigger || b->m_isTrigger;
        // A mover's solid contacts come from its own sweeps (it rests a skin
        // width away from what it touches); Bullet reports only its overlaps
        // with triggers and with bodies that run into it.
        const btManifoldPoint& cp = m->getContactPoint(deepest);
        Pair pair;
        pair.a = Ref<Collider>(a);
        pair.b = Ref<Collider>(b);
        pair.trigger = trigger;
        // Point and normal are both taken on B, which matches Pair's rule that the normal runs
        // from b towards a.
        pair.point = FromBullet(cp.getPositionWorldOnB());
        pair.normal = FromBullet(cp.m_normalWorldOnB); // from B towards A
        pair.relativeVelocity = VelocityOf(m->getBody0(), a) - VelocityOf(m->getBody1(), b);
        current[PairKey(a->m_body->id, b->m_body->id)] = pair;
    }
    for (CharacterMover* mover : movers) {
        // A mover that has not moved keeps its last reported contacts. Otherwise standing still
        // would drop them, and the next Move would report them as entered again.
        if (mover->m_movedSinceStep) {
            moverContacts[mover] = std::move(mover->m_contactsSinceStep);
            // A moved-from vector has no guaranteed content, so it is emptied explicitly.
            mover->m_contactsSinceStep.clear();
            mover->m_movedSinceStep = false;
        }
        for (const MoverHit& hit : moverContacts[mover]) {
            // A kept hit may refer to a collider that has since been destroyed or disabled.
            Collider* other = hit.collider.TryGet();
            if (!other || !other->m_body || !mover->m_body) continue;
            const uint64_t key = PairKey(mover->m_body->id, other->m_body->id);
            // When Bullet has also reported this pair, its record is kept.
            if (current.count(key)) continue;
            Pair pair;
            pair.a = Ref<Collider>(static_cast<Collider*>(mover));
            pair.b = hit.collider;
            pair.point = hit.point;
            pair.normal = hit.normal;
            pair.relativeVelocity = mover->Velocity() - VelocityOf(other->m_body->object.get(), other);
            current[key] = pair;
        }
    }
}

namespace {
enum class ContactKind { TriggerEntered, TriggerExited, CollisionEntered };

struct PendingContact {
    ContactKind kind;
    PhysicsImpl::Pair pair;
};

// Calls `hook` on every enabled component of `receiver`'s object, in order,
// while both colliders are still in the world.
template <class Hook>
void DeliverTo(Collider& receiver, Collider& other, const char* name, Hook hook) {
    // Hooks may add or destroy components, so the loop walks its own list of references, which are
    // tested before use.
    std::vector<Ref<Component>> components;
    for (const auto& c : receiver.Object().Components()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components) {
        Component* c = ref.TryGet();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // Checked before each call, since the previous hook may have disabled either collider; the
        // remaining components then hear nothing.
        if (!receiver.InPhysicsWorld() || !other.InPhysicsWorld()) return;
        c->Guard(name, [&] { hook(*c); });
    }
}
} // namespace

// Compares the two contact sets and calls the hooks. Everything is gathered into pending first,
// because a hook that disables a collider makes Remove erase from both maps, which would break a
// loop over them.
void PhysicsImpl::Deliver() {
    std::vector<PendingContact> pending;
    for (const auto& [key, pair] : current)
        if (!previous.count(key))
            pending.push_back({pair.trigger ? ContactKind::TriggerEntered : ContactKind::CollisionEntered, pair});
    // Only triggers report an end; a solid contact that stops is dropped without notice.
    for (const auto& [key, pair] : previous)
        if (pair.trigger && !current.count(key)) pending.push_back({ContactKind::TriggerExited, pair});
    if (pending.empty()) return;
    // Unordered maps give no stable order: deliver in a fixed one so that
    // runs repeat exactly (exits first, then by the colliders' ids).
    auto idOf = [](const Ref<Collider>& c) { return c.TryGet() && c->m_body ? c->m_body->id : 0u; };
    // A pair is pending at most once, as it is either new or gone, so no two entries tie. An exit
    // of 5-9 comes before an entry of 1-2, which comes before one of 1-3.
    std::sort(pending.begin(), pending.end(), [&](const PendingContact& x, const PendingContact& y) {
        const bool xe = x.kind == ContactKind::TriggerExited, ye = y.kind == ContactKind::TriggerExited;
        if (xe != ye) return xe;
        const uint64_t kx = PairKey(idOf(x.pair.a), idOf(x.pair.b)), ky = PairKey(idOf(y.pair.a), idOf(y.pair.b));
        return kx < ky;
    });

    for (const PendingContact& contact : pending) {
        Collider* a = contact.pair.a.TryGet();
        Collider* b = contact.pair.b.TryGet();
        // Hooks of an earlier contact in this loop may have removed either collider.
        if (!a || !b || !a->InPhysicsWorld() || !b->InPhysicsWorld()) continue;
        switch (contact.kind) {
        case ContactKind::TriggerEntered:
            Trace::Emit("trigger_entered", {{"a", a->Object().Path()}, {"b", b->Object().Path()}});
            DeliverTo(*a, *b, "OnTriggerEntered", [&](Component& c) { c.OnTriggerEntered(*b); });
            DeliverTo(*b, *a, "OnTriggerEntered", [&](Component& c) { c.OnTriggerEntered(*a); });
            break;
        case ContactKind::TriggerExited:
            Trace::Emit("trigger_exited", {{"a", a->Object().Path()}, {"b", b->Object().Path()}});
            DeliverTo(*a, *b, "OnTriggerExited", [&](Component& c) { c.OnTriggerExited(*b); });
            DeliverTo(*b, *a, "OnTriggerExited", [&](Component& c) { c.OnTriggerExited(*a); });
            break;
        case ContactKind::CollisionEntered: {
            // Each side sees the contact from its own view. If a falls at (0, -3, 0) onto a
            // resting floor b, a gets normal (0, 1, 0) and that velocity, while b gets (0, -1, 0)
            // and (0, 3, 0).
            Collision toA{contact.pair.b, Ref<SceneObject>(b->Object()), contact.pair.point, contact.pair.normal,
                          contact.pair.relativeVelocity};
            Collision toB{contact.pair.a, Ref<SceneObject>(a->Object()), contact.pair.point, -contact.pair.normal,
                          -contact.pair.relativeVelocity};
            DeliverTo(*a, *b, "OnCollisionEntered", [&](Component& c) { c.OnCollisionEntered(toA); });
            DeliverTo(*b, *a, "OnCollisionEntered", [&](Component& c) { c.OnCollisionEntered(toB); });
            break;
        }
        }
    }
}

// ---- PhysicsWorld ---------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_world(&world), m_impl(std::make_unique<PhysicsImpl>(*this)) {}

// Defaulted here because deleting m_impl needs the full PhysicsImpl type.
PhysicsWorld::~PhysicsWorld() = default;

int PhysicsWorld::ColliderCount() const { return static_cast<int>(m_impl->colliders.size()); }

void PhysicsWorld::SyncTransforms() {
    for (Collider* c : m_impl->colliders) m_impl->SyncIn(*c, false);
}

// The order matters: objects go in, velocities are saved, Bullet steps, poses come out, and
// contacts are collected. Delivery is last because hooks may add, remove or move colliders.
void PhysicsWorld::PhysicsStep(float fixedDeltaTime) {
    PhysicsImpl& impl = *m_impl;
    // Copied every step, so a change to the settings at run time takes effect at the next one.
    impl.world.setGravity(ToBullet(m_settings.gravity));
    SyncTransforms();
    // Saved after the sync and before the step: a body that lands at 6 units per second may be at
    // rest afterwards, yet its contact should report 6.
    for (Collider* c : impl.colliders)
        if (c->m_body->kind == BodyKind::Dynamic) c->m_body->velocityBeforeStep = FromBullet(c->m_body->Rigid()->getLinearVelocity());
    // One fixed step of exactly the engine's step: the frame loop already
    // counts how many are due.
    impl.world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    // Walks a copy, so the loop does not depend on the live list staying unchanged while
    // transforms are written.
    for (Collider* c : std::vector<Collider*>(impl.colliders)) impl.SyncOut(*c);
    impl.CollectContacts(fixedDeltaTime);
    impl.Deliver();
}

// ---- Ray casts ----------------------------------------------------------------

namespace {
struct LayeredRayCallback : btCollisionWorld::ClosestRayResultCallback {
    LayeredRayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool hitTriggers)
        : ClosestRayResultCallback(from, to), m_mask(mask), m_hitTriggers(hitTriggers) {}

    // Replaces Bullet's own group and mask test, so the broadphase groups play no part in ray
    // casts; only the trigger setting and the object's layer decide.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Collider* c = PhysicsImpl::ColliderOf(o);
        if (!c) return false;
        if (c->m_isTrigger && !m_hitTriggers) return false;
        const int layer = c->Object().Layer();
        // The range is tested before Mask, since shifting by a negative count or by 32 is
        // undefined.
        return layer >= 0 && layer < Layers::Count && (m_mask & Layers::Mask(layer)) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not hit it.
        if (result.m_hitFraction <= 0.0f) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    uint32_t m_mask;
    bool m_hitTriggers;
};
} // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    const float length = glm::length(direction);
    // Written as a negation so that a NaN distance is refused too.
    if (length < 1e-12f || !(maxDistance > 0.0f)) return false;
    const Vector3 dir = direction / length;
    // The default distance of 1e30 is cut to a million units, which is therefore the farthest a
    // hit can be.
    const float reach = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + dir * reach);
    LayeredRayCallback callback(from, to, layerMask, m_settings.queriesHitTriggers);
    m_impl->world.rayTest(from, to, callback);
    // On a miss, hit keeps whatever the caller had in it.
    if (!callback.hasHit()) return false;
    // Not null, since needsCollision turns away objects without a collider.
    Collider* c = PhysicsImpl::ColliderOf(callback.m_collisionObject);
    hit.collider = Ref<Collider>(c);
    hit.object = Ref<SceneObject>(c->Object());
    hit.point = FromBullet(callback.m_hitPointWorld);
    hit.normal = glm::normalize(FromBullet(callback.m_hitNormalWorld));
    // The fraction is of the ray actually cast: 0.25 along a reach of 40 is 10 units, whatever the
    // length of direction.
    hit.distance = callback.m_closestHitFraction * reach;
    return true;
}

} // namespace Engine
