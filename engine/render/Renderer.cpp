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
}

namespace Engine {

const Mesh& Renderer::DrawnMesh() const {
    if (const Mesh* mesh = m_mesh.TryGet()) return *mesh;
    return PrimitiveMesh(m_shape);
}

Bounds Renderer::LocalBounds() const {
    const Mesh& mesh = DrawnMesh();
    if (&mesh != m_boundsOf || m_boundsLife != mesh.Life()) {
        const auto [lo, hi] = mesh.Bounds();
        m_localBounds = {lo, hi};
        m_boundsOf = &mesh;
        m_boundsLife = mesh.Life();
    }
    return m_localBounds;
}

Bounds Renderer::WorldBounds() const { return LocalBounds().Transformed(GetTransform().LocalToWorldMatrix()); }

SurfaceLook Renderer::Look() const {
    SurfaceLook look;
    if (const Material* material = m_material.TryGet()) {
        look.color = material->m_color;
        look.texture = material->m_texture.TryGet();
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
