/*
 * Copies a model's node tree into the scene as child objects and remembers which object stands for
 * which node. Build walks the tree from the roots, then passes each mesh node it made to the hook
 * set by SetPartMaker, which has to be in place before Build for meshes to get their parts.
 */
#include "engine/scene/ModelInstance.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

NODRETH_COMPONENT(Engine::ModelInstance) { type.Field("m_model", &Engine::ModelInstance::m_model); }

namespace Engine {

namespace {
ModelInstance::PartMaker& Maker() {
    static ModelInstance::PartMaker maker = nullptr;
    return maker;
}
} // namespace

void ModelInstance::SetPartMaker(PartMaker maker) { Maker() = maker; }

std::vector<SceneObject*> ModelInstance::Build(Scene* scene) {
    std::vector<SceneObject*> made;
    const Model* model = m_model.TryGet();
    // m_built is set after this test, so a Build without a model can be tried again later.
    if (m_built || !model) return made;
    m_built = true;
    World& world = Object().GetWorld();
    Scene* into = scene ? scene : &Object().GetScene();
    m_nodes.assign(model->nodes.size(), Ref<Transform>());
    // Parents first: roots, then each made node's children in file order.
    std::vector<std::pair<int, Transform*>> queue;
    for (int root : model->roots) queue.emplace_back(root, &GetTransform());
    // The queue grows while it is walked, so the loop goes by index and copies the entry:
    // emplace_back may move the storage.
    for (size_t next = 0; next < queue.size(); ++next) {
        const auto [index, parent] = queue[next];
        const ModelNode& node = model->nodes[static_cast<size_t>(index)];
        SceneObject& object = world.CreateObject(node.name, parent, into);
        Transform& t = object.GetTransform();
        t.SetLocalPosition(node.position);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        // Stored by the model's index, not by order of making. Nodes that no root leads to keep an
        // empty reference.
        m_nodes[static_cast<size_t>(index)] = Ref<Transform>(t);
        made.push_back(&object);
        for (int child : node.children) queue.emplace_back(child, &t);
    }
    if (PartMaker maker = Maker())
        for (size_t i = 0; i < model->nodes.size(); ++i)
            if (model->nodes[i].mesh >= 0)
                if (Transform* t = m_nodes[i].TryGet()) maker(*this, t->Object(), static_cast<int>(i));
    return made;
}

Ref<Transform> ModelInstance::Node(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return {};
    return m_nodes[static_cast<size_t>(index)];
}

} // namespace Engine
