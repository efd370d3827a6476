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
};

} // namespace Engine
