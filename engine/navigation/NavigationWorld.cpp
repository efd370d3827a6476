// Builds the navigation mesh with Recast (in the background after a scene
// load) and answers Detour path queries.
#include "engine/navigation/NavigationInternal.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <mutex>

namespace Engine {

// The query works on the mesh, so it goes first. Either may still be null when a build stopped
// half way, which Detour's free functions accept.
NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// ---- Recast build -------------------------------------------------------------

namespace {

// Frees Recast's intermediate results however the build ends.
struct RecastScratch {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

} // namespace

// Turns triangles into voxels, then regions, contours and polygons, and packs those into a single
// Detour tile with a query on it. Every early return gives null and puts the reason in `error`,
// which the callers log.
std::unique_ptr<NavMeshData> BuildNavMesh(const NavigationGeometry& geometry, const NavigationBuildSettings& s,
                                          std::string& error) {
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    const int triangleCount = static_cast<int>(geometry.indices.size() / 3);
    if (vertexCount == 0 || triangleCount == 0) {
        error = "no static colliders or navigation surfaces to build from";
        return nullptr;
    }
    // Recast reads the vertices as one flat run of floats, x, y, z in turn, which relies on
    // Vector3 being three packed floats. Taking element 0 needs the empty check above.
    const float* verts = &geometry.vertices[0].x;

    rcConfig cfg{};
    // Written so that a NaN from a scene file falls back too.
    cfg.cs = s.cellSize >= 0.01f ? s.cellSize : 0.01f;
    cfg.ch = s.cellHeight >= 0.01f ? s.cellHeight : 0.01f;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounded against the agent, height and radius up and climb down, so the grid does not admit
    // it where it would not fit. A radius of 0.5 with cells of 0.15 is 3.33, taken as 4 cells or
    // 0.6 units.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Twelve world units expressed in cells: 24 at a cell size of 0.5.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells, so their real size follows the cell size: 64 cells of
    // 0.15 cover 1.44 square units. Smaller isolated regions are dropped, and those under 400
    // cells are merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour stores at most 6 vertices per polygon; with a higher number dtCreateNavMeshData would
    // fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, vertexCount, cfg.bmin, cfg.bmax);
    // Recast sizes its grid in int cells (width * height overflows past
    // 2^31): a terrain kilometres wide, or a tiny cell, must be refused here.
    constexpr double MaxCells = 64.0 * 1024 * 1024;
    const double cellsX = std::ceil((static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Negated so that a NaN product is refused too. A level 1000 by 1000 units with cells of 0.1
    // needs 100 million cells, above the limit of about 67 million.
    if (!(cellsX * cellsZ <= MaxCells)) {
        // %g: a grid past any integer (a collider 1e38 wide) still reads as a number.
        char text[160];
        if (!std::isfinite(cellsX * cellsZ))
            std::snprintf(text, sizeof text, "the level's bounds are beyond any grid (a collider or mesh too large)");
        else
            std::snprintf(text, sizeof text, "the level is too large for a cell size of %g (%g x %g cells; at most %g)",
                          static_cast<double>(cfg.cs), cellsX, cellsZ, MaxCells);
        error = std::string(text) + ": raise the cell size or split the level";
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Walkable by the slope of each triangle, whichever way it winds: scene
    // meshes do not agree on a winding.
    const float cosSlope = std::cos(glm::radians(s.agentSlope));
    // Triangles that stay RC_NULL_AREA are still rasterised below: a wall must block the ground
    // beside it, not vanish from the grid.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    for (int t = 0; t < triangleCount; ++t) {
        const Vector3& a = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3])];
        const Vector3& b = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3 + 1])];
        const Vector3& c = geometry.vertices[static_cast<size_t>(geometry.indices[static_cast<size_t>(t) * 3 + 2])];
        const Vector3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The normal's vertical share is the cosine of the tilt. With a 45 degree limit (0.707) a
        // 30 degree ramp at 0.866 passes and a 60 degree one at 0.5 does not. The length test
        // keeps triangles without area out of the division.
        if (len > 1e-12f && std::abs(n.y) / len >= cosSlope) areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
    }

    rcContext ctx(false);
    RecastScratch r;
    if (!rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts, vertexCount, geometry.indices.data(), areas.data(), triangleCount, *r.solid,
                              cfg.walkableClimb)) {
        error = "could not rasterise the level's triangles";
        return nullptr;
    }
    // Goes first because it makes spans walkable, such as kerbs within the climb height. Run after
    // the next two filters, it could bring back ledges and low passages they had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    // Each stage reads what the one before wrote, and the chain stops at the first failure.
    // Erosion has to precede the distance field and the regions: it pulls the walkable area back
    // from walls by the agent's radius, so a path for the agent's centre keeps its body clear.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) || !rcBuildDistanceField(&ctx, *r.compact) ||
        !rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours) ||
        !rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.polys) ||
        !rcBuildPolyMeshDetail(&ctx, *r.polys, *r.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.detail)) {
        error = "Recast could not build the navigation mesh";
        return nullptr;
    }
    // Recast reports success even when no polygon is left, for example when the radius erodes
    // every floor away.
    if (r.polys->npolys == 0) {
        error = "nothing in the level is walkable for the agent size";
        return nullptr;
    }
    // Recast leaves every flag at 0, which the query filter rejects.
    for (int i = 0; i < r.polys->npolys; ++i)
        r.polys->flags[i] = r.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = r.polys->verts;
    params.vertCount = r.polys->nverts;
    params.polys = r.polys->polys;
    params.polyAreas = r.polys->areas;
    params.polyFlags = r.polys->flags;
    params.polyCount = r.polys->npolys;
    params.nvp = r.polys->nvp;
    params.detailMeshes = r.detail->meshes;
    params.detailVerts = r.detail->verts;
    params.detailVertsCount = r.detail->nverts;
    params.detailTris = r.detail->tris;
    params.detailTriCount = r.detail->ntris;
    // These three are in world units, unlike the cell counts in cfg. The polygon vertices above
    // are in cells, and Detour places them in the world with bmin, cs and ch.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, r.polys->bmin);
    rcVcopy(params.bmax, r.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour could not take the navigation mesh (too many vertices for one tile?)";
        return nullptr;
    }
    auto out = std::make_unique<NavMeshData>();
    out->mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands `data` to the mesh, which frees it with the tile. On failure the
    // handover has not happened, so it is freed here.
    if (dtStatusFailed(out->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "Detour could not load the navigation mesh";
        return nullptr;
    }
    out->query = dtAllocNavMeshQuery();
    // The 4096 nodes bound how far one search can spread; a search that runs out gives a partial
    // path. On failure here `out` frees the mesh and its tile data.
    if (dtStatusFailed(out->query->init(out->mesh, 4096))) {
        error = "Detour could not start its path queries";
        return nullptr;
    }
    out->filter.setIncludeFlags(kWalkableFlag);
    out->filter.setExcludeFlags(0);
    out->polygons = r.polys->npolys;
    return out;
}

// ---- NavigationWorld ------------------------------------------------------------

struct NavigationWorld::Pending {
    // Filled by the work; read on the main thread once `done`.
    struct Shared {
        std::mutex mutex;
        std::condition_variable doneWake;
        bool done = false;
        std::unique_ptr<NavMeshData> mesh;
        std::string error;
    };
    // Held by the running work as well, so the worker still has somewhere to write after this
    // Pending is gone.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    // Separate from `done`, which the worker sets under the mutex: InstallNavigationMesh looks at
    // this flag first and takes the lock only once the result is there.
    bool arrived = false; // the task's completion came (or WaitForBuild saw it end)
    TaskHandle task;
};

void NavigationSettings::OnCreated() { GetWorld().Service<NavigationWorld>(); }

NavigationWorld::NavigationWorld(World& world) : m_world(&world) {}

// A build in progress is cancelled with its handle: it works on its own copy
// of the geometry, and nothing waits for it.
NavigationWorld::~NavigationWorld() = default;

// Without an active NavigationSettings the defaults of NavigationBuildSettings apply.
NavigationBuildSettings NavigationWorld::SceneSettings() const {
    NavigationBuildSettings s;
    if (auto n = m_world->FindFirstActive<NavigationSettings>()) {
        s.agentRadius = n->m_agentRadius;
        s.agentHeight = n->m_agentHeight;
        s.agentClimb = n->m_agentClimb;
        s.agentSlope = n->m_agentSlope;
        s.cellSize = n->m_cellSize;
        s.cellHeight = n->m_cellHeight;
    }
    return s;
}

NavigationGeometry NavigationWorld::GatherGeometry() const {
    NavigationGeometry g;
    m_world->ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        // Simulated bodies move: only what stands still is level geometry.
        Ref<Rigidbody> rb = o.FindComponent<Rigidbody>();
        // A disabled or kinematic body counts as standing still. This bars only the object's
        // colliders; a NavigationSurface on it is gathered either way.
        const bool moves = rb && rb->Enabled() && !rb->m_isKinematic;
        for (const auto& c : o.Components()) {
            if (!c->Enabled()) continue;
            if (auto* collider = dynamic_cast<Collider*>(c.get())) {
                if (!moves && !collider->m_isTrigger) collider->AppendTriangles(g.vertices, g.indices);
            } else if (auto* surface = dynamic_cast<NavigationSurface*>(c.get())) {
                surface->AppendTriangles(g.vertices, g.indices);
            }
        }
    });
    return g;
}

// Frees the previous mesh. The raised version tells agents that their corners were planned on
// another one.
void NavigationWorld::Install(std::unique_ptr<NavMeshData> mesh) {
    m_mesh = std::move(mesh);
    ++m_version;
}

// Finishes and installs a pending build first, so that its older result cannot later replace this
// one. When the new build fails, the mesh in place stays.
bool NavigationWorld::Build() {
    WaitForBuild();
    InstallNavigationMesh();
    std::string error;
    auto mesh = BuildNavMesh(GatherGeometry(), SceneSettings(), error);
    if (!mesh) {
        Log::Warning("navigation mesh not built: " + error);
        return false;
    }
    Install(std::move(mesh));
    return true;
}

void NavigationWorld::BuildInBackground() {
    // A build still running is for geometry this one supersedes.
    InstallNavigationMesh();
    // Replacing a Pending that has not arrived drops its handle; if its work still runs, the
    // result lands in a Shared that is no longer read here.
    m_pending = std::make_unique<Pending>();
    auto shared = m_pending->shared;
    if (m_world->Deterministic()) {
        // Repeatable runs build here and install at the next frame's step,
        // however long Recast takes.
        shared->mesh = BuildNavMesh(GatherGeometry(), SceneSettings(), shared->error);
        shared->done = true;
        m_pending->arrived = true;
        return;
    }
    Pending* p = m_pending.get(); // owns the handle: the completion never outlives it
    // Geometry and settings are gathered in the capture list, on the calling thread, so the worker
    // reads copies and not the scene's objects.
    p->task = StartTask(
        *m_world,
        [shared, geometry = GatherGeometry(), settings = SceneSettings()](const Platform::CancelFlag&) {
            std::string error;
            auto mesh = BuildNavMesh(geometry, settings, error);
            // Locked only for the handover, after the long build, so a main thread taking this
            // mutex waits for a few moves and not for Recast.
            std::lock_guard lock(shared->mutex);
            shared->mesh = std::move(mesh);
            shared->error = std::move(error);
            shared->done = true;
            shared->doneWake.notify_all();
            return true;
        },
        [p](bool) { p->arrived = true; });
}

bool NavigationWorld::IsBuilding() const { return m_pending != nullptr; }

// Waits for the work but installs nothing: setting `arrived` lets the next InstallNavigationMesh
// take the result. The predicate covers work that ended before the wait began.
void NavigationWorld::WaitForBuild() {
    if (!m_pending) return;
    std::unique_lock lock(m_pending->shared->mutex);
    m_pending->shared->doneWake.wait(lock, [&] { return m_pending->shared->done; });
    m_pending->arrived = true;
}

void NavigationWorld::SceneLoaded(Scene& /*scene*/) {
    // A scene with nothing solid in it (a menu, the boot scene) is not meant
    // to be walked: it leaves no mesh and no warning behind.
    if (GatherGeometry().indices.empty()) {
        // Drops a build for the previous scene too, or its mesh would turn up in this one. The
        // version rises only if there was a mesh to lose.
        m_pending.reset();
        if (m_mesh) {
            m_mesh.reset();
            ++m_version;
        }
        return;
    }
    BuildInBackground();
}

// Does nothing until the result has arrived. A failed build is logged and leaves the current mesh
// and its version as they were.
void NavigationWorld::InstallNavigationMesh() {
    if (!m_pending || !m_pending->arrived) return;
    std::unique_ptr<NavMeshData> mesh;
    std::string error;
    {
        std::lock_guard lock(m_pending->shared->mutex);
        mesh = std::move(m_pending->shared->mesh);
        error = m_pending->shared->error;
    }
    // Has to follow the block above: this can destroy the mutex along with Shared, so the lock
    // must be released by then.
    m_pending.reset();
    if (!mesh) {
        Log::Warning("navigation mesh not built: " + error);
        return;
    }
    Install(std::move(mesh));
}

bool NavigationWorld::HasMesh() const { return m_mesh != nullptr; }

int NavigationWorld::PolygonCount() const { return m_mesh ? m_mesh->polygons : 0; }

namespace {
// How far from the mesh a point may be and still find it: generous in
// height, where agents' origins sit above the floor.
constexpr float kSearchExtent[3] = {2.0f, 4.0f, 2.0f};
// Fallback for points the first box misses, such as a target 10 units off the mesh's edge. Extents
// are half sizes, so this box is 100 units across.
constexpr float kWideExtent[3] = {50.0f, 50.0f, 50.0f};
constexpr int kMaxPathPolygons = 512;
constexpr int kMaxCorners = 256;
} // namespace

bool NavigationWorld::SamplePosition(Vector3 point, float maxDistance, Vector3& onMesh) const {
    if (!m_mesh) return false;
    const float extent[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour also succeeds when the box holds no polygon; the reference then stays 0.
    if (dtStatusFailed(m_mesh->query->findNearestPoly(&point.x, extent, &m_mesh->filter, &ref, nearest)) || !ref)
        return false;
    onMesh = Vector3(nearest[0], nearest[1], nearest[2]);
    // The search box reaches farther at its corners than along its axes: with a maxDistance of 2,
    // a point 1.9 off in both x and z is found but lies about 2.69 away, so it is refused.
    // `onMesh` has been written by then.
    return glm::distance(onMesh, point) <= maxDistance;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners.
bool NavigationWorld::FindPath(Vector3 from, Vector3 to, NavigationPath& path) const {
    path.corners.clear();
    path.partial = false;
    if (!m_mesh) return false;
    dtNavMeshQuery& q = *m_mesh->query;
    const dtQueryFilter& filter = m_mesh->filter;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    q.findNearestPoly(&from.x, kSearchExtent, &filter, &startRef, start);
    if (!startRef) q.findNearestPoly(&from.x, kWideExtent, &filter, &startRef, start);
    q.findNearestPoly(&to.x, kSearchExtent, &filter, &endRef, end);
    if (!endRef) q.findNearestPoly(&to.x, kWideExtent, &filter, &endRef, end);
    if (!startRef || !endRef) return false;

    dtPolyRef polys[kMaxPathPolygons];
    int polyCount = 0;
    const dtStatus status = q.findPath(startRef, endRef, start, end, &filter, polys, &polyCount, kMaxPathPolygons);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    // A path can "succeed" only partly: then it ends where it got closest.
    float target[3];
    dtVcopy(target, end);
    // The chain stops short when the end cannot be reached, the search nodes run out or it needs
    // more than 512 polygons. The target moves onto the last polygon, since the corners must end
    // inside the chain.
    if (polys[polyCount - 1] != endRef) {
        path.partial = true;
        q.closestPointOnPoly(polys[polyCount - 1], end, target, nullptr);
    }
    if (dtStatusDetail(status, DT_PARTIAL_RESULT)) path.partial = true;

    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    // The corners run from the snapped start to `target`, with a point wherever the line has to
    // bend around an edge.
    if (dtStatusFailed(q.findStraightPath(start, target, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                                          kMaxCorners)) ||
        cornerCount == 0)
        return false;
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return true;
}

} // namespace Engine
