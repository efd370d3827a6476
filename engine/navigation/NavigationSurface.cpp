// Mesh triangles that the navigation build walks on, placed by their object.
#include "engine/navigation/NavigationSurface.h"

#include "engine/core/Reflect.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/assets/Mesh.h"

namespace Engine {

// The lists may already hold other objects' triangles, so indices are shifted by the vertex count
// found on entry: after 100 vertices, the mesh's index 2 becomes 102. Without a mesh nothing is
// added.
void NavigationSurface::AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const Mesh* mesh = m_mesh.TryGet();
    if (!mesh) return;
    const Transform& t = GetTransform();
    const int base = static_cast<int>(vertices.size());
    for (const Vector3& v : mesh->vertices) vertices.push_back(t.TransformPoint(v));
    const size_t n = mesh->vertices.size();
    // One or two leftover indices at the end are ignored, and a triangle naming a vertex the mesh
    // lacks is dropped whole, because BuildNavMesh looks vertices up by these numbers directly.
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        if (mesh->indices[i] >= n || mesh->indices[i + 1] >= n || mesh->indices[i + 2] >= n) continue;
        for (size_t k = 0; k < 3; ++k) indices.push_back(base + static_cast<int>(mesh->indices[i + k]));
    }
}

} // namespace Engine

NODRETH_COMPONENT(Engine::NavigationSurface) { type.Field("m_mesh", &Engine::NavigationSurface::m_mesh); }

NODRETH_COMPONENT(Engine::NavigationSettings) {
    type.Field("m_agentRadius", &Engine::NavigationSettings::m_agentRadius).WorldUnits().AtLeast(0);
    type.Field("m_agentHeight", &Engine::NavigationSettings::m_agentHeight).WorldUnits().AtLeast(0.01);
    type.Field("m_agentClimb", &Engine::NavigationSettings::m_agentClimb).WorldUnits().AtLeast(0);
    type.Field("m_agentSlope", &Engine::NavigationSettings::m_agentSlope).Degrees().Between(0, 90);
    // Cell sizes are divisors in BuildNavMesh, so they stay above 0; 0.01 is also the floor used
    // there.
    type.Field("m_cellSize", &Engine::NavigationSettings::m_cellSize).WorldUnits().AtLeast(0.01);
    type.Field("m_cellHeight", &Engine::NavigationSettings::m_cellHeight).WorldUnits().AtLeast(0.01);
}
