// The navigation layer of a world: a Recast mesh built from the scene's
// static colliders (boxes and triangle meshes) and NavigationSurface meshes,
// and Detour path queries over it.
//
// When the scene loader reports a built scene, the geometry is gathered on
// the main thread and the mesh is built on a worker thread; the finished
// mesh replaces the old one at the start of a later frame (notifications
// step), so the main thread never waits for Recast. Build() does it all now.
#pragma once

#include "engine/core/World.h"
#include "engine/platform/Task.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct NavMeshData; // Recast/Detour's side, in NavigationInternal.h

struct NavigationBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f; // degrees
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
};

// World-space triangles to build from.
struct NavigationGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices; // three per triangle
};

struct NavigationPath {
    std::vector<Vector3> corners; // from the start (on the mesh) to the end
    bool partial = false;         // the destination was unreachable: ends at the nearest reachable point
};

class NavigationWorld : public WorldService {
public:
    explicit NavigationWorld(World& world);
    ~NavigationWorld() override;

    void SceneLoaded(Scene& scene) override;
    void InstallNavigationMesh() override;

    // Gathers and builds now; false (with the reason logged) when nothing is walkable.
    bool Build();
    // Gathers now and builds as a worker task (repeatable runs: now).
    void BuildInBackground();
    bool IsBuilding() const;
    // Blocks until a background build is in (tests and tools).
    void WaitForBuild();
    // In a deterministic world (World::SetDeterministic: scenarios, tests)
    // the mesh of a loaded scene comes in at the first notifications step
    // after the load, however long Recast takes, instead of whenever the
    // worker happens to finish.
    bool HasMesh() const;
    int PolygonCount() const;
    // Bumped whenever a new mesh is installed: agents replan then.
    uint32_t MeshVersion() const { return m_version; }

    // The point of the mesh nearest to `point` within `maxDistance`.
    bool SamplePosition(Vector3 point, float maxDistance, Vector3& onMesh) const;
    bool FindPath(Vector3 from, Vector3 to, NavigationPath& path) const;

    NavigationGeometry GatherGeometry() const;
    NavigationBuildSettings SceneSettings() const;
    NavMeshData* Internal() const { return m_mesh.get(); } // engine-internal

private:
    struct Pending;
    void Install(std::unique_ptr<NavMeshData> mesh);

    World* m_world;
    std::unique_ptr<NavMeshData> m_mesh;
    std::unique_ptr<Pending> m_pending;
    uint32_t m_version = 0;
};

} // namespace Engine
