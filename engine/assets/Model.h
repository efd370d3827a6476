// A glTF 2.0 model (.glb or .gltf): meshes, materials and their pictures,
// the node hierarchy, skins and animation clips, all checked when the file
// is read. A bad file (a missing buffer, an index past its vertices, more
// joints than one draw can take, a number that is not finite) is refused
// with the glTF path of the fault: "/accessors/3: index 17 is past the 12
// vertices of /meshes/0/primitives/0".
//
// A scene object that names the model gets its nodes as child objects of
// the same names (docs/models.md), so that designers point at a bone by path.
#pragma once

#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Texture.h"
#include "engine/core/Asset.h"
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct ModelNode {
    std::string name; // unique among its siblings; "Node<i>" when the file gives none
    int parent = -1;
    std::vector<int> children;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    int mesh = -1; // into meshes
    int skin = -1; // into skins
};

// One glTF primitive: a mesh drawn with one material.
struct ModelPart {
    std::shared_ptr<Mesh> mesh;
    int material = -1; // into materials; -1 for the plain white one
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPart> parts;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;                  // nodes, in the order the vertices' joint indices count
    std::vector<Matrix4> inverseBindMatrices; // one per joint
};

class Model : public Asset {
public:
    // What GL 3.3 and GLES 3.0 both hold in one draw's uniforms with room to spare.
    static constexpr int MaxJoints = 64;

    std::vector<ModelNode> nodes;
    std::vector<int> roots; // the nodes of the default scene, in order
    std::vector<ModelMesh> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<ModelSkin> skins;
    std::vector<std::shared_ptr<AnimationClip>> animations;

    bool LoadFile(const std::string& absolutePath, std::string& error) override;
    // `binary` for .glb bytes; `folder` is where a .gltf's own files may be
    // read from (nothing outside it is ever read).
    bool LoadMemory(const std::vector<unsigned char>& bytes, bool binary, const std::string& folder, std::string& error);
    // How the refusal of a file the glTF library threw on begins.
    static constexpr const char* LibraryThrew = "glTF refused: the glTF library failed on it: ";

    // The clip of that name, or nullptr.
    const AnimationClip* FindAnimation(std::string_view name) const;
    std::shared_ptr<AnimationClip> SharedAnimation(std::string_view name) const;
    // "Armature/Hips/Spine": the node's path below the object the model is on.
    std::string NodePath(int node) const;
};

} // namespace Engine
