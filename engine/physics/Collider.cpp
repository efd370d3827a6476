// Colliders enter the physics world when enabled and leave it when disabled;
// each shape builds its Bullet shape and, for the navigation build, its
// world-space triangles.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/assets/Mesh.h"


namespace Engine {

// Puts collider components into the physics world and takes them out again, and describes each
// shape twice: once for Bullet, once as triangles for navigation. Enabling adds the collider and
// disabling removes it. A change to a live collider goes through Refresh, which does both in turn.
// CreateShape works in local units without m_center, which the body's pose carries, whereas
// AppendTriangles adds m_center itself and outputs world positions.
Collider::Collider() = default;

// Defined here because the header only forward-declares ColliderBody, and unique_ptr needs the
// complete type to delete it.
Collider::~Collider() {
    // OnDisabled runs before destruction; this only guards a world torn down first.
    m_body.reset();
}

void Collider::OnEnabled() { GetWorld().Service<PhysicsWorld>().Internal().Add(*this); }

void Collider::OnDisabled() {
    // FindService may come back null, in which case there is nothing to be removed from.
    if (auto* physics = GetWorld().FindService<PhysicsWorld>()) physics->Internal().Remove(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    Refresh();
}

// An inactive collider is skipped because OnEnabled will add it with whatever its fields hold by
// then.
void Collider::Refresh() {
    if (!IsActiveAndEnabled()) return;
    PhysicsImpl& impl = GetWorld().Service<PhysicsWorld>().Internal();
    impl.Remove(*this);
    impl.Add(*this);
}

// A disabled Rigidbody counts as absent: its OnDisabled clears m_attached before it rebuilds the
// colliders.
Ref<Rigidbody> Collider::AttachedRigidbody() const {
    Ref<Rigidbody> rb = Object().GetComponent<Rigidbody>();
    if (!rb || !rb->m_attached) return {};
    return rb;
}

// ---- Box ----------------------------------------------------------------------

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape() const {
    // Bullet takes half extents, so a size of (2, 4, 1) becomes (1, 2, 0.5). Negative sizes are
    // mirrored to positive, and a zero axis keeps a sliver of thickness.
    return std::make_unique<btBoxShape>(ToBullet(glm::max(glm::abs(m_size) * 0.5f, Vector3(1e-4f))));
}

void BoxCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const Transform& t = Object().GetTransform();
    const Vector3 h = m_size * 0.5f;
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs of x, y and z: corner 5 (binary 101) is (+x, -y, +z). The
        // face table relies on this numbering.
        const Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(t.TransformPoint(m_center + corner));
    }
    // Two triangles per face; the navigation build ignores winding.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        // Splits the quad along its first and third corners: {0, 1, 3, 2} gives 0, 1, 3 and 0, 3,
        // 2. Adding base keeps the indices right when the arrays already hold other shapes.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
    }
}

// ---- Sphere and capsule ---------------------------------------------------------

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape() const {
    return std::make_unique<btSphereShape>(std::max(m_radius, 1e-4f));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape() const {
    const float r = std::max(m_radius, 1e-4f);
    // Bullet's capsule height runs between the cap centres, so height 2 with radius 0.5 passes 1.
    // A height below twice the radius gives 0, which is a sphere.
    return std::make_unique<btCapsuleShape>(r, std::max(m_height - 2.0f * r, 0.0f));
}

// ---- Triangle mesh ------------------------------------------------------------

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape() const {
    const Mesh* mesh = m_mesh.TryGet();
    // Callers must expect null here: without a mesh or a single full triangle there is no shape.
    if (!mesh || mesh->indices.size() < 3) return nullptr;
    // The shape owns its copy of the triangles; the asset may go first.
    auto* array = new btTriangleMesh(true, false);
    const size_t n = mesh->vertices.size();
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        // A triangle with an index past the vertices is dropped rather than read out of bounds.
        // The loop bound likewise ignores one or two leftover indices at the end.
        if (mesh->indices[i] >= n || mesh->indices[i + 1] >= n || mesh->indices[i + 2] >= n) continue;
        array->addTriangle(ToBullet(mesh->vertices[mesh->indices[i]]), ToBullet(mesh->vertices[mesh->indices[i + 1]]),
                           ToBullet(mesh->vertices[mesh->indices[i + 2]]));
    }
    // Bullet's mesh shape only points at its triangle data, so this subclass keeps that data alive
    // as long as the shape.
    struct OwningMeshShape : btBvhTriangleMeshShape {
        OwningMeshShape(btTriangleMesh* m) : btBvhTriangleMeshShape(m, true), owned(m) {}
        std::unique_ptr<btTriangleMesh> owned;
    };
    return std::make_unique<OwningMeshShape>(array);
}

void MeshCollider::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const Mesh* mesh = m_mesh.TryGet();
    if (!mesh) return;
    const Transform& t = Object().GetTransform();
    const int base = static_cast<int>(vertices.size());
    for (const Vector3& v : mesh->vertices) vertices.push_back(t.TransformPoint(m_center + v));
    const size_t n = mesh->vertices.size();
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        // The same triangles are dropped as in CreateShape, so navigation and collision agree on
        // the surface.
        if (mesh->indices[i] >= n || mesh->indices[i + 1] >= n || mesh->indices[i + 2] >= n) continue;
        for (size_t k = 0; k < 3; ++k) indices.push_back(base + static_cast<int>(mesh->indices[i + k]));
    }
}

} // namespace Engine

NODRETH_COMPONENT(Engine::Collider) {
    // These fields point straight at the members, so writing m_isTrigger this way bypasses
    // SetTrigger; Refresh is exposed to apply such edits.
    type.Field("m_center", &Engine::Collider::m_center);
    type.Field("m_isTrigger", &Engine::Collider::m_isTrigger);
    type.Method("Refresh", &Engine::Collider::Refresh);
}

NODRETH_COMPONENT(Engine::BoxCollider) {
    type.Base<Engine::Collider>();
    type.Field("m_size", &Engine::BoxCollider::m_size);
}

NODRETH_COMPONENT(Engine::SphereCollider) {
    type.Base<Engine::Collider>();
    type.Field("m_radius", &Engine::SphereCollider::m_radius).Unit("local units").AtLeast(0);
}

NODRETH_COMPONENT(Engine::CapsuleCollider) {
    type.Base<Engine::Collider>();
    type.Field("m_radius", &Engine::CapsuleCollider::m_radius).Unit("local units").AtLeast(0);
    // Nothing here ties the height to the radius; CreateShape copes with any pair.
    type.Field("m_height", &Engine::CapsuleCollider::m_height).Unit("local units").AtLeast(0);
}

NODRETH_COMPONENT(Engine::MeshCollider) {
    type.Base<Engine::Collider>();
    type.Field("m_mesh", &Engine::MeshCollider::m_mesh);
}
