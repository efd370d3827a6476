// Something the cameras can see: a shape or mesh asset drawn with a material,
// with world-space bounds and a visible flag that the render world keeps
// (see RenderWorld.h). MeshRenderer and SkinnedMeshRenderer are the two kinds.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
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
    // The local bounds after the object's transform chain. Kept between calls
    // and measured again only when the chain or the drawn mesh changed: the
    // visibility pass asks for every renderer every frame.
    Bounds WorldBounds() const { return CurrentWorldBounds(); }
    SurfaceLook Look() const;

    // A skinned body whose shape follows its joints (see SkinnedMeshRenderer).
    bool IsPosed() const { return m_posed; }

    void SetMaterial(Ref<Material> material) { m_material = std::move(material); }
    const Ref<Material>& GetMaterial() const { return m_material; }

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    Renderer() = default;
    // Renderers whose shape moves under their object (a skinned body) say
    // so; their bounds are then measured on every visibility pass from
    // PosedBounds (local space), not kept on the transform's pose version.
    void SetPosed(bool posed) { m_posed = posed; m_worldBoundsVersion = 0; }
    virtual bool PosedBounds(Bounds& /*local*/) const { return false; }

private:
    friend class RenderWorld;
    bool m_visible = false;
    int m_slot = -1; // index in the render world's list while enabled

    // Meshes never change once loaded, so the local bounds only change with
    // what the drawn mesh is chosen from: the mesh handle (its target and its
    // life token, held so that a new mesh at the same address never matches)
    // and the shape. m_measured is false until the first measure.
    bool SameMeshChoice() const {
        return m_measured && m_mesh.TryGet() == m_measuredAsset && m_mesh.Life() == m_measuredLife &&
               m_shape == m_measuredShape;
    }
    const Bounds& CurrentWorldBounds() const {
        if (m_posed || m_worldBoundsVersion != Object().GetTransform().PoseVersion() || !SameMeshChoice()) MeasureWorldBounds();
        return m_worldBounds;
    }
    void MeasureLocalBounds() const;
    void MeasureWorldBounds() const;

    // What the visibility pass reads for every renderer every frame comes
    // first, to share as few cache lines as can be.
    // The transform's PoseVersion() when m_worldBounds was measured; 0 (never
    // a version) after the local bounds changed.
    mutable uint64_t m_worldBoundsVersion = 0;
    mutable Bounds m_worldBounds;
    mutable bool m_measured = false;
    bool m_posed = false;
    mutable PrimitiveShape m_measuredShape = PrimitiveShape::Box;
    mutable const Mesh* m_measuredAsset = nullptr;
    mutable std::shared_ptr<LifeToken> m_measuredLife;
    mutable Bounds m_localBounds;
};

} // namespace Engine
