// A glTF model standing in the scene: its nodes as child objects of the
// same names (so a designer field points at the monster's "Head" by path),
// each mesh node with a renderer of its parts. A scene object gets one from
// its "model" key (docs/scene-format.md); code adds one and calls Build().
#pragma once

#include "engine/assets/Model.h"
#include "engine/core/Component.h"

#include <vector>

namespace Engine {

class Scene;

class ModelInstance : public Component {
public:
    Ref<Model> m_model;

    // Makes the model's nodes under this object, in `scene` (the object's
    // own when null). Returns the objects made, parents before children.
    // Building twice makes nothing more.
    std::vector<SceneObject*> Build(Scene* scene = nullptr);

    // The object made for node `index` of the model; empty before Build()
    // or after that object was destroyed.
    Ref<Transform> Node(int index) const;
    size_t NodeCount() const { return m_nodes.size(); }

    // Drawing puts its renderers on the mesh nodes through this hook, so
    // that the scene layer never includes it.
    using PartMaker = void (*)(ModelInstance& instance, SceneObject& node, int nodeIndex);
    static void SetPartMaker(PartMaker maker);

private:
    std::vector<Ref<Transform>> m_nodes;
    bool m_built = false;
};

} // namespace Engine
