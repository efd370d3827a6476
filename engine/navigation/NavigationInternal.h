// Recast/Detour's side of the navigation layer. Only navigation .cpp files,
// benchmarks and tools include it.
#pragma once

#include "engine/navigation/NavigationWorld.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>

namespace Engine {

constexpr unsigned short kWalkableFlag = 1;

struct NavMeshData {
    NavMeshData() = default;
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
};

// Runs Recast over the triangles and wraps the result for Detour. Safe on
// any thread: it touches nothing but its arguments.
std::unique_ptr<NavMeshData> BuildNavMesh(const NavigationGeometry& geometry, const NavigationBuildSettings& settings,
                                          std::string& error);

} // namespace Engine
