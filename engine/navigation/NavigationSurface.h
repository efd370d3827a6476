// Marks a mesh as walkable geometry for the navigation build (a floor drawn
// by the renderer that has no collider of its own).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <vector>

namespace Engine {

class Mesh;

class NavigationSurface : public Component {
public:
    Ref<Mesh> m_mesh;
    // World-space triangles of the mesh at the object's pose.
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;
};

} // namespace Engine
