#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

NODRETH_COMPONENT(Engine::SkinnedMeshRenderer) { type.Base<Engine::Renderer>(); }

namespace Engine {

void SkinnedMeshRenderer::SetSkin(Ref<ModelInstance> instance, int skin) {
    m_instance = std::move(instance);
    m_skin = skin;
    m_boxesOf = nullptr;
    m_cachedModel = nullptr;
    SetPosed(HasSkin());
}

namespace {

Matrix4 LocalMatrix(const Transform& t) {
    Matrix4 m = glm::mat4_cast(t.LocalRotation());
    const Vector3 s = t.LocalScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(t.LocalPosition(), 1.0f);
    return m;
}

} // namespace

void SkinnedMeshRenderer::JointMatrices(std::vector<Matrix4>& out) const {
    out.clear();
    if (!HasSkin()) return;
    const ModelInstance& instance = *m_instance.TryGet();
    const Model& model = *instance.m_model.TryGet();
    if (static_cast<size_t>(m_skin) >= model.skins.size()) return;
    const ModelSkin& skin = model.skins[static_cast<size_t>(m_skin)];

    // Visibility and each drawing pass ask every frame: measured once per
    // pose. The largest stamp over the joints' chains and this object's
    // changes with any of them; a joint's object going changes the count.
    uint64_t version = GetTransform().PoseVersion();
    size_t live = 0;
    for (int node : skin.joints)
        if (const Transform* joint = instance.Node(node).TryGet()) {
            version = std::max(version, joint->PoseVersion());
            ++live;
        }
    if (m_cachedModel == &model && m_cachedSkin == m_skin && m_cachedVersion == version && m_cachedLive == live) {
        out = m_cachedJoints;
        return;
    }

    // Each node's world matrix once, from its parent's when the scene still
    // holds the model's hierarchy, so a joint costs one product, not one per ancestor.
    m_nodeWorld.resize(model.nodes.size());
    m_nodeDone.assign(model.nodes.size(), 0);
    auto world = [&](auto& self, int node) -> const Matrix4& {
        const size_t n = static_cast<size_t>(node);
        if (m_nodeDone[n]) return m_nodeWorld[n];
        const Transform& t = *instance.Node(node).TryGet();
        const int parent = model.nodes[n].parent;
        const Transform* above = parent >= 0 ? instance.Node(parent).TryGet() : nullptr;
        m_nodeWorld[n] = above && t.Parent() == above ? self(self, parent) * LocalMatrix(t) : t.LocalToWorldMatrix();
        m_nodeDone[n] = 1;
        return m_nodeWorld[n];
    };
    const Matrix4 toMesh = GetTransform().WorldToLocalMatrix();
    out.resize(skin.joints.size());
    for (size_t j = 0; j < skin.joints.size(); ++j)
        out[j] = instance.Node(skin.joints[j]).TryGet() ? toMesh * world(world, skin.joints[j]) * skin.inverseBindMatrices[j] : Matrix4(1.0f);
    m_cachedJoints = out;
    m_cachedModel = &model;
    m_cachedSkin = m_skin;
    m_cachedVersion = version;
    m_cachedLive = live;
}

bool SkinnedMeshRenderer::PosedBounds(Bounds& local) const {
    const Mesh& mesh = DrawnMesh();
    if (!HasSkin() || mesh.joints.empty()) return false;
    if (m_boxesOf != &mesh) {
        m_jointBoxes.assign(Model::MaxJoints, Bounds{});
        m_jointUsed.assign(Model::MaxJoints, false);
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
            for (int c = 0; c < 4; ++c) {
                if (mesh.weights[v][c] <= 0.0f) continue;
                const size_t j = mesh.joints[v][c];
                if (j >= m_jointBoxes.size()) continue;
                Bounds& b = m_jointBoxes[j];
                if (!m_jointUsed[j]) b = {mesh.vertices[v], mesh.vertices[v]};
                b.min = glm::min(b.min, mesh.vertices[v]);
                b.max = glm::max(b.max, mesh.vertices[v]);
                m_jointUsed[j] = true;
            }
        m_boxesOf = &mesh;
    }
    JointMatrices(m_scratch);
    // A vertex blended between joints lies within the hull of its joints'
    // places for it, so the union of each joint's moved box holds it.
    bool any = false;
    for (size_t j = 0; j < m_scratch.size() && j < m_jointBoxes.size(); ++j) {
        if (!m_jointUsed[j]) continue;
        const Bounds b = m_jointBoxes[j].Transformed(m_scratch[j]);
        local = any ? Bounds{glm::min(local.min, b.min), glm::max(local.max, b.max)} : b;
        any = true;
    }
    return any;
}

namespace {

// Puts a renderer of each part of a model node's mesh on the node's object.
void MakeParts(ModelInstance& instance, SceneObject& node, int nodeIndex) {
    const Model& model = *instance.m_model.TryGet();
    const ModelNode& n = model.nodes[static_cast<size_t>(nodeIndex)];
    for (const ModelPart& part : model.meshes[static_cast<size_t>(n.mesh)].parts) {
        Renderer* renderer = nullptr;
        if (n.skin >= 0 && !part.mesh->joints.empty()) {
            auto& skinned = node.AddComponent<SkinnedMeshRenderer>();
            skinned.SetSkin(Ref<ModelInstance>(instance), n.skin);
            renderer = &skinned;
        } else {
            renderer = &node.AddComponent<MeshRenderer>();
        }
        renderer->m_mesh = Ref<Mesh>(part.mesh.get());
        if (part.material >= 0) renderer->SetMaterial(Ref<Material>(model.materials[static_cast<size_t>(part.material)].get()));
    }
}

[[maybe_unused]] const bool registered = [] {
    ModelInstance::SetPartMaker(&MakeParts);
    return true;
}();

} // namespace

} // namespace Engine
