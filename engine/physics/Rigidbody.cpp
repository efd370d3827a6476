// A simulated body: mass, gravity, damping and velocity of its object's
// first collider, which PhysicsWorld turns into a Bullet rigid body.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/Reflect.h"

namespace Engine {

namespace {
// Keeps a body's settings and velocity across the rebuilding of its Bullet counterpart. While the
// primary collider has a Dynamic body, Bullet holds the true velocity; otherwise the pending
// fields do, and DynamicBodyOf returning null is what tells the methods so. Enabling and disabling
// rebuild the object's colliders, and Refresh then loads mass, damping, gravity and the pending
// velocities into the simulated body.
btRigidBody* DynamicBodyOf(const Rigidbody& rb) {
    Collider* c = rb.m_primary.TryGet();
    if (!c || !c->m_body || c->m_body->kind != BodyKind::Dynamic) return nullptr;
    return c->m_body->Rigid();
}
} // namespace

void Rigidbody::OnEnabled() {
    // Set before the rebuild, since Collider::AttachedRigidbody returns this body only while the
    // flag is true.
    m_attached = true;
    m_primary.Reset();
    RefreshColliders();
}

void Rigidbody::OnDisabled() {
    // The velocities must be read before m_primary is reset and the colliders rebuild, because
    // after that the Bullet body can no longer be reached. A body disabled at (5, 0, 0) goes on
    // reporting that velocity.
    if (btRigidBody* body = DynamicBodyOf(*this)) {
        m_pendingVelocity = FromBullet(body->getLinearVelocity());
        m_pendingAngularVelocity = FromBullet(body->getAngularVelocity());
    }
    m_attached = false;
    m_primary.Reset();
    RefreshColliders();
}

// Colliders outside the physics world are left alone; they get their body when they are enabled.
void Rigidbody::RefreshColliders() {
    // Colliders rebuild their bodies: the first becomes (or stops being) simulated.
    for (const Ref<Collider>& c : Object().GetComponents<Collider>())
        if (Collider* collider = c.TryGet(); collider && collider->InPhysicsWorld()) collider->Refresh();
}

void Rigidbody::Refresh() {
    Collider* c = m_primary.TryGet();
    if (!c || !c->m_body) return;
    // A concave shape stays as it is even with m_isKinematic off, as it is never simulated.
    if (c->m_body->kind != BodyKind::Dynamic) {
        // Kinematic flag changed: the collider rebuilds as the other kind.
        if (!m_isKinematic && !c->m_body->shape->isConcave()) c->Refresh();
        return;
    }
    if (m_isKinematic) {
        c->Refresh();
        return;
    }
    btRigidBody* body = c->m_body->Rigid();
    // A matching id means this body was configured before and may have moved since, so its live
    // velocity is saved and written back below. A new body has a different id and takes the
    // pending velocity instead.
    if (m_appliedBody == c->m_body->id) {
        m_pendingVelocity = FromBullet(body->getLinearVelocity());
        m_pendingAngularVelocity = FromBullet(body->getAngularVelocity());
    }
    m_appliedBody = c->m_body->id;
    // Bullet treats zero mass as a static body, hence the floor.
    const float mass = std::max(m_mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    // Damping is the share of speed lost per second: 0.05 leaves about 95% after one second.
    body->setDamping(glm::clamp(m_drag, 0.0f, 1.0f), glm::clamp(m_angularDrag, 0.0f, 1.0f));
    if (m_useGravity) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBullet(GetWorld().Service<PhysicsWorld>().Settings().gravity));
    } else {
        // The flag stops the world from applying its own gravity to this body, and the zero vector
        // clears what was set earlier.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->setLinearVelocity(ToBullet(m_pendingVelocity));
    body->setAngularVelocity(ToBullet(m_pendingAngularVelocity));
    body->activate(true);
}

Vector3 Rigidbody::Velocity() const {
    if (const btRigidBody* body = DynamicBodyOf(*this)) return FromBullet(body->getLinearVelocity());
    return m_pendingVelocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    // Stored even without a Dynamic body, so the velocity takes effect once one is configured.
    m_pendingVelocity = velocity;
    if (btRigidBody* body = DynamicBodyOf(*this)) {
        body->setLinearVelocity(ToBullet(velocity));
        body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    if (const btRigidBody* body = DynamicBodyOf(*this)) return FromBullet(body->getAngularVelocity());
    return m_pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    m_pendingAngularVelocity = velocity;
    if (btRigidBody* body = DynamicBodyOf(*this)) {
        body->setAngularVelocity(ToBullet(velocity));
        body->activate(true);
    }
}

void Rigidbody::AddImpulse(Vector3 impulse) {
    if (m_isKinematic) return; // kinematic bodies move only with their transform
    if (btRigidBody* body = DynamicBodyOf(*this)) {
        body->applyCentralImpulse(ToBullet(impulse));
        body->activate(true);
        // Keeps the pending copy in step with the result, in case the body is rebuilt.
        m_pendingVelocity = FromBullet(body->getLinearVelocity());
        return;
    }
    // With no body to push, the change is worked out by hand: impulse (10, 0, 0) on mass 2 adds
    // (5, 0, 0).
    m_pendingVelocity += impulse / std::max(m_mass, 1e-4f);
}

// Unlike an impulse, a force is dropped when there is no Dynamic body. Bullet clears forces after
// stepping, so a steady push needs a call for every step.
void Rigidbody::AddForce(Vector3 force) {
    if (btRigidBody* body = DynamicBodyOf(*this)) {
        body->applyCentralForce(ToBullet(force));
        body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = DynamicBodyOf(*this);
    // A body that is not being simulated counts as awake.
    return body && !body->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = DynamicBodyOf(*this)) body->activate(true);
}

} // namespace Engine

NODRETH_COMPONENT(Engine::Rigidbody) {
    // The minimum matches the mass floor in Refresh and AddImpulse.
    type.Field("m_mass", &Engine::Rigidbody::m_mass).Unit("kilograms").AtLeast(0.0001);
    type.Field("m_drag", &Engine::Rigidbody::m_drag).Unit("per second").Between(0, 1);
    type.Field("m_angularDrag", &Engine::Rigidbody::m_angularDrag).Unit("per second").Between(0, 1);
    type.Field("m_useGravity", &Engine::Rigidbody::m_useGravity);
    type.Field("m_isKinematic", &Engine::Rigidbody::m_isKinematic);
    type.Method("WakeUp", &Engine::Rigidbody::WakeUp);
    type.Method("Refresh", &Engine::Rigidbody::Refresh);
}
