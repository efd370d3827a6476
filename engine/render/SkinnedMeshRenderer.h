// A character's body (the monster, the deer): a model's skinned mesh, bent
// by its joints on the GPU, with visibility bounds that follow the posed
// skeleton. Without a skin (no model, or a mesh asset alone) it draws its
// mesh or shape still, as a capsule by default.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/ModelInstance.h"

#include <vector>

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() { m_shape = PrimitiveShape::Capsule; }

    // Which skin of which model instance bends the mesh: set when the model
    // is built.
    void SetSkin(Ref<ModelInstance> instance, int skin);
    bool HasSkin() const { return m_skin >= 0 && m_instance.TryGet() && m_instance.TryGet()->m_model.TryGet(); }
    // One matrix per joint, taking a bind-pose vertex in the mesh's own
    // space to its posed place in the same space: what the shader gets
    // (the object's matrix is applied after). A joint whose object is gone
    // stays in its bind pose. Leaves `out` empty without a skin.
    void JointMatrices(std::vector<Matrix4>& out) const;

protected:
    bool PosedBounds(Bounds& local) const override;

private:
    Ref<ModelInstance> m_instance;
    int m_skin = -1;
    // Per joint, the bind-pose box of the vertices it moves; measured once.
    mutable std::vector<Bounds> m_jointBoxes;
    mutable std::vector<bool> m_jointUsed;
    mutable const Mesh* m_boxesOf = nullptr;
    mutable std::vector<Matrix4> m_scratch;
    // The last pose's joint matrices and what they were measured from.
    mutable std::vector<Matrix4> m_cachedJoints;
    mutable const Model* m_cachedModel = nullptr;
    mutable int m_cachedSkin = -1;
    mutable uint64_t m_cachedVersion = 0;
    mutable size_t m_cachedLive = 0;
    mutable std::vector<Matrix4> m_nodeWorld; // per model node, while measuring
    mutable std::vector<char> m_nodeDone;
};

} // namespace Engine
