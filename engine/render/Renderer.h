// Something the cameras can see: a shape or mesh asset drawn with a material,
// with world-space bounds and a visible flag that the render world keeps
// (see RenderWorld.h). MeshRenderer and SkinnedMeshRenderer are the two kinds.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

namespace Engine {

class Renderer : public Component {
public:
    PrimitiveShape m_shape = PrimitiveShape::Box; // drawn when m_mesh is unset
    Ref<Mesh> m_mesh;                             // wins over m_shape when set
    // The look: m_material when set, otherwise the four fields below it.
    Ref<Material> m_material;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Ref<Texture> m_texture;
    bool m_unlit = false;
    Color m_emission{0.0f, 0.0f, 0.0f, 1.0f};

    // Seen by at least one enabled camera after the last visibility pass;
    // false at once when the renderer is disabled.
    bool IsVisible() const { return m_visible; }

    // The mesh asset, the built-in shape when none is set, or an empty mesh
    // (drawn as nothing, zero-size bounds at the origin) when it is gone.
    const Mesh& DrawnMesh() const;
    Bounds LocalBounds() const;
    Bounds WorldBounds() const;
    SurfaceLook Look() const;

    void SetMaterial(Ref<Material> material) { m_material = std::move(material); }
    const Ref<Material>& GetMaterial() const { return m_material; }

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    Renderer() = default;

private:
    friend class RenderWorld;
    bool m_visible = false;
    int m_slot = -1; // index in the render world's list while enabled
    // Meshes never change once loaded: their bounds are kept, keyed by the
    // mesh's life token so that a new mesh at the same address is measured anew.
    mutable const Mesh* m_boundsOf = nullptr;
    mutable std::shared_ptr<LifeToken> m_boundsLife;
    mutable Bounds m_localBounds;
};

} // namespace Engine
