// A triangle mesh asset: vertices and indices in JSON, or one mesh of a glTF
// model. Physics builds static colliders from it, navigation walks on it,
// the animator poses it and the renderer uploads and draws it.
//
//   { "type": "Engine::Mesh", "vertices": [[x,y,z], ...], "indices": [0,1,2, ...],
//     "normals": [[x,y,z], ...], "uvs": [[u,v], ...], "twoSided": false }  (the last three optional)
//
// Triangles wind counter-clockwise seen from their front; the renderer
// shows only front faces unless the mesh is two-sided (a leaf, a sheet).
#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

#include <glm/vec4.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <vector>

namespace Engine {

class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices; // three per triangle
    std::vector<Vector3> normals;  // empty, or one per vertex
    std::vector<Vector2> uvs;      // empty, or one per vertex
    // Skinned meshes: four joints (indices into the skin's joint list) and
    // four weights per vertex; both empty, or one entry per vertex.
    std::vector<glm::u16vec4> joints;
    std::vector<Vector4> weights;
    std::vector<Vector4> tangents; // empty, or one per vertex (w: handedness)
    bool twoSided = false;         // seen from both faces: back faces are not culled

    bool Read(const nlohmann::json& document, std::string& error) override;
    // Checks the invariants above; `error` says what is wrong.
    bool Validate(std::string& error) const;
    // Local-space bounds (min, max); zero-size at the origin when empty.
    std::pair<Vector3, Vector3> Bounds() const;
};

} // namespace Engine
