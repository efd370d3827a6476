/*
 * Works out what a renderer draws, how it looks and where its bounds lie, and keeps it in
 * RenderWorld while enabled. The bounds are measured in two cached steps: MeasureLocalBounds reads
 * the drawn mesh, then MeasureWorldBounds carries the result through the transform chain. Setting
 * m_worldBoundsVersion to 0 in the first step forces the second to follow.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

NODRETH_COMPONENT(Engine::Renderer) {
    type.Field("m_shape", &Engine::Renderer::m_shape);
    type.Field("m_mesh", &Engine::Renderer::m_mesh);
    type.Field("m_material", &Engine::Renderer::m_material);
    type.Field("m_color", &Engine::Renderer::m_color);
    type.Field("m_texture", &Engine::Renderer::m_texture);
    type.Field("m_unlit", &Engine::Renderer::m_unlit);
    type.Field("m_emission", &Engine::Renderer::m_emission);
    type.Method("SetMaterial", &Engine::Renderer::SetMaterial);
    // What the last visibility pass found: scenarios check what reacts to sight against it.
    type.State("isVisible", &Engine::Renderer::IsVisible);
}

namespace Engine {

const Mesh& Renderer::DrawnMesh() const {
    if (const Mesh* mesh = m_mesh.TryGet()) return *mesh;
    // A mesh that was unloaded under the renderer draws nothing rather than
    // turning into a box.
    static const Mesh nothing;
    return m_mesh.WasSet() ? nothing : PrimitiveMesh(m_shape);
}

Bounds Renderer::LocalBounds() const {
    if (!SameMeshChoice()) MeasureLocalBounds();
    return m_localBounds;
}

void Renderer::MeasureLocalBounds() const {
    const auto [lo, hi] = DrawnMesh().Bounds();
    m_localBounds = {lo, hi};
    m_measured = true;
    m_measuredShape = m_shape;
    m_measuredAsset = m_mesh.TryGet();
    m_measuredLife = m_mesh.Life();
    m_worldBoundsVersion = 0;
}

namespace {

// The same matrix as Transform::LocalToWorldMatrix, built column by column:
// the visibility pass asks for one whenever a renderer's chain has moved.
Matrix4 ObjectToWorld(const Transform& t) {
    // Scaling the rotation's columns makes scale act first, then rotation, position and the
    // parents. Without rotation, a point at x = 1 with scale 2 under a parent at x = 5 ends at 2 +
    // 5 = 7.
    const glm::mat3 r = glm::mat3_cast(t.LocalRotation());
    const Vector3 s = t.LocalScale();
    Matrix4 m(Vector4(r[0] * s.x, 0.0f), Vector4(r[1] * s.y, 0.0f), Vector4(r[2] * s.z, 0.0f),
              Vector4(t.LocalPosition(), 1.0f));
    return t.Parent() ? ObjectToWorld(*t.Parent()) * m : m;
}

} // namespace

void Renderer::MeasureWorldBounds() const {
    // Comes first because it may set the version to 0, which the test below reads.
    if (!SameMeshChoice()) MeasureLocalBounds();
    const Transform& transform = GetTransform();
    Bounds posed;
    const Matrix4 world = ObjectToWorld(transform);
    // A posed body is measured on every call, but one that stands still skips the inverse here.
    if (world != m_worldMatrix || m_worldBoundsVersion == 0) {
        m_worldMatrix = world;
        // The inverse transpose keeps normals square to their surfaces under uneven scale: (2, 1,
        // 1) turns into (0.5, 1, 1).
        m_normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    }
    m_worldBounds = (m_posed && PosedBounds(posed) ? posed : m_localBounds).Transformed(world);
    m_worldBoundsVersion = transform.PoseVersion();
}

SurfaceLook Renderer::Look() const {
    SurfaceLook look;
    // A material replaces all of the renderer's own look fields; when it can't be resolved, they
    // are used again.
    if (const Material* material = m_material.TryGet()) {
        look.color = material->m_color;
        look.texture = material->m_texture.TryGet();
        look.normalMap = material->m_normalMap.TryGet();
        look.tiling = material->m_tiling;
        look.unlit = material->m_unlit;
        look.emission = material->m_emission;
    } else {
        look.color = m_color;
        look.texture = m_texture.TryGet();
        look.unlit = m_unlit;
        look.emission = m_emission;
    }
    return look;
}

void Renderer::OnEnabled() { GetWorld().Service<RenderWorld>().Add(*this); }

void Renderer::OnDisabled() { GetWorld().Service<RenderWorld>().Remove(*this); }

} // namespace Engine
