// Physics and navigation costs in a generated 16-room level (about 5,000
// triangles, 200 box colliders), each beside the raw library call on the
// same world: Bullet's ray test, Recast's build, Detour's path query.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationInternal.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/assets/Mesh.h"
#include "bench/SixteenRooms.h"

#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using Engine::Vector3;

using Bench::Level;
using Bench::kRoom;
using Bench::kRooms;

// Builds the level on first use and hands the same one to every benchmark. It is never deleted.
// Whatever a benchmark adds, it has to remove again, or later ones measure a different level.
Level& TheLevel() {
    static Level* level = [] {
        // Set before the level is built, so that messages below Error do not mix with the results.
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        return new Level();
    }();
    return *level;
}

struct Ray {
    Vector3 origin, direction;
};

std::vector<Ray> Rays() {
    // The fixed seed gives both ray benchmarks the same list, which makes their times and hit
    // rates comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0.5f, kRooms * kRoom - 0.5f), angle(0.0f, 6.2831853f), pitch(-0.3f, 0.3f);
    std::vector<Ray> rays;
    // 1024 is a power of two, so the benchmarks can wrap their index with & 1023; change the two
    // together.
    for (int i = 0; i < 1024; ++i) {
        const float a = angle(rng);
        // One angle feeds both cosine and sine for the heading. The pitch is the slope before
        // normalising, so 0.3 tilts a ray by about 17 degrees at most.
        rays.push_back({Vector3(pos(rng), 1.6f, pos(rng)), glm::normalize(Vector3(std::cos(a), pitch(rng), std::sin(a)))});
    }
    return rays;
}

void BM_RaycastOurs(benchmark::State& state) {
    Level& level = TheLevel();
    auto& physics = level.world.Service<Engine::PhysicsWorld>();
    const float reach = static_cast<float>(state.range(0));
    const std::vector<Ray> rays = Rays();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 1023];
        Engine::RaycastHit hit;
        hits += physics.Raycast(r.origin, r.direction, reach, hit);
        benchmark::DoNotOptimize(hit);
    }
    // Should agree with the Bullet benchmark at the same reach; a gap would mean the two are not
    // doing the same work.
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastOurs)->Arg(2)->Arg(20);

void BM_RaycastBullet(benchmark::State& state) {
    Level& level = TheLevel();
    btDiscreteDynamicsWorld& world = level.Physics().world;
    const float reach = static_cast<float>(state.range(0));
    const std::vector<Ray> rays = Rays();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 1023];
        // Bullet wants two end points where the engine takes a direction and a length, so the end
        // is computed inside the timed loop.
        const btVector3 from = Engine::ToBullet(r.origin), to = Engine::ToBullet(r.origin + r.direction * reach);
        // A new callback for each ray: it remembers the closest hit fraction so far, and a reused
        // one would cut the next ray short.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBullet)->Arg(2)->Arg(20);

// One frame of the player's movement step: walk at 3.9 units/s plus the
// pull, on a circle that keeps running into walls, pillars and crates.
void BM_CharacterMove(benchmark::State& state) {
    Level& level = TheLevel();
    Engine::SceneObject& player = level.world.CreateObject("Player");
    player.GetTransform().SetPosition({3.0f, 1.1f, 3.0f});
    auto& mover = player.AddComponent<Engine::CharacterMover>();
    // One step with the new mover in place before timing starts.
    level.world.Step(1.0f / 30.0f);
    int frame = 0;
    int64_t grounded = 0;
    for (auto _ : state) {
        const float a = 0.05f * static_cast<float>(frame++);
        // Each call moves 0.13 units across and 0.325 down. Turning 0.05 radians a call, free
        // movement would trace a circle of radius 0.13 / 0.05 = 2.6 in about 126 calls.
        const Vector3 motion = Vector3(std::cos(a) * 3.9f, -9.75f, std::sin(a) * 3.9f) / 30.0f;
        benchmark::DoNotOptimize(mover.Move(motion));
        grounded += mover.IsGrounded();
    }
    state.counters["grounded_share"] = static_cast<double>(grounded) / static_cast<double>(state.iterations());
    state.counters["y"] = player.GetTransform().Position().y;
    // The library may run this function several times while it settles on an iteration count, so
    // the player is destroyed, and a step taken, before the shared level is used again.
    level.world.Destroy(player);
    level.world.Step(1.0f / 30.0f);
}
BENCHMARK(BM_CharacterMove);

// The same step walking to and fro across open floor.
void BM_CharacterMoveOpenFloor(benchmark::State& state) {
    Level& level = TheLevel();
    Engine::SceneObject& player = level.world.CreateObject("Player");
    player.GetTransform().SetPosition({1.0f, 1.1f, 7.0f});
    auto& mover = player.AddComponent<Engine::CharacterMover>();
    level.world.Step(1.0f / 30.0f);
    float direction = 1.0f;
    for (auto _ : state) {
        const float x = player.GetTransform().Position().x;
        // Turns on the position actually reached, not on a count of calls. At 0.13 units a call,
        // the 6 units between the limits take about 46 calls.
        if (x > 7.0f) direction = -1.0f;
        if (x < 1.0f) direction = 1.0f;
        benchmark::DoNotOptimize(mover.Move(Vector3(direction * 3.9f, -9.75f, 0.0f) / 30.0f));
    }
    // Describes the last move only, unlike the share reported by the circling benchmark.
    state.counters["grounded"] = mover.IsGrounded();
    level.world.Destroy(player);
    level.world.Step(1.0f / 30.0f);
}
BENCHMARK(BM_CharacterMoveOpenFloor);

void BM_NavBuildOurs(benchmark::State& state) {
    Level& level = TheLevel();
    auto& nav = level.world.Service<Engine::NavigationWorld>();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Build());
    state.counters["polygons"] = nav.PolygonCount();
    state.counters["triangles"] = static_cast<double>(nav.GatherGeometry().indices.size() / 3);
    state.counters["boxes"] = level.boxes;
}
BENCHMARK(BM_NavBuildOurs)->Unit(benchmark::kMillisecond);

void BM_NavBuildRecast(benchmark::State& state) {
    Level& level = TheLevel();
    auto& nav = level.world.Service<Engine::NavigationWorld>();
    // Geometry and settings are collected once, outside the loop, so only the mesh build itself is
    // timed.
    const Engine::NavigationGeometry geometry = nav.GatherGeometry();
    const Engine::NavigationBuildSettings settings = nav.SceneSettings();
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(Engine::BuildNavMesh(geometry, settings, error));
    }
}
BENCHMARK(BM_NavBuildRecast)->Unit(benchmark::kMillisecond);

// What the main thread pays when a scene load starts the build.
void BM_NavBuildMainThreadShare(benchmark::State& state) {
    Level& level = TheLevel();
    auto& nav = level.world.Service<Engine::NavigationWorld>();
    for (auto _ : state) {
        nav.BuildInBackground();
        // Waiting and delivering the notifications happen off the clock, but they cannot be
        // dropped: the next iteration must not start while a build is still running.
        state.PauseTiming();
        nav.WaitForBuild();
        nav.DrainNotifications();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NavBuildMainThreadShare)->Unit(benchmark::kMicrosecond);

// One fixed physics step of the level at rest: poses in, Bullet, contacts out.
void BM_PhysicsStep(benchmark::State& state) {
    Level& level = TheLevel();
    auto& physics = level.world.Service<Engine::PhysicsWorld>();
    // Calls the physics service directly with a step of 0.02 s, so the rest of the world's frame
    // is left out.
    for (auto _ : state) physics.PhysicsStep(0.02f);
    state.counters["colliders"] = physics.ColliderCount();
}
BENCHMARK(BM_PhysicsStep);

struct PathCase {
    Vector3 from, to;
};
std::vector<PathCase> Paths() {
    std::vector<PathCase> cases;
    std::mt19937 rng(11);
    // Room numbers are split into column a % kRooms and row a / kRooms. With four rooms a side,
    // room 6 is column 2 of row 1.
    std::uniform_int_distribution<int> room(0, kRooms * kRooms - 1);
    for (int i = 0; i < 64; ++i) {
        const int a = room(rng), b = room(rng);
        // Start and end use different offsets within their rooms, so drawing the same room twice
        // still gives a path, about 1.35 units long.
        cases.push_back({Vector3((a % kRooms) * kRoom + 3.5f, 0, (a / kRooms) * kRoom + 4.2f),
                         Vector3((b % kRooms) * kRoom + 4.5f, 0, (b / kRooms) * kRoom + 3.3f)});
    }
    return cases;
}

// Benchmarks can be filtered on the command line, so the path ones cannot count on a build
// benchmark having run first. An existing mesh is kept.
void EnsureMesh(Level& level) {
    auto& nav = level.world.Service<Engine::NavigationWorld>();
    if (!nav.HasMesh()) nav.Build();
}

void BM_PathOurs(benchmark::State& state) {
    Level& level = TheLevel();
    EnsureMesh(level);
    auto& nav = level.world.Service<Engine::NavigationWorld>();
    const auto cases = Paths();
    size_t i = 0;
    // One path object is reused for all queries, so any storage it keeps carries over from call to
    // call.
    Engine::NavigationPath path;
    double corners = 0;
    for (auto _ : state) {
        const PathCase& c = cases[i++ & 63];
        nav.FindPath(c.from, c.to, path);
        corners += static_cast<double>(path.corners.size());
    }
    state.counters["corners"] = corners / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PathOurs);

void BM_PathDetour(benchmark::State& state) {
    Level& level = TheLevel();
    EnsureMesh(level);
    // Taken after EnsureMesh, since the pointer is dereferenced without a test.
    Engine::NavMeshData& data = *level.world.Service<Engine::NavigationWorld>().Internal();
    const auto cases = Paths();
    size_t i = 0;
    // Half extents of the search box: 2 units to each side and 4 up and down.
    const float extent[3] = {2, 4, 2};
    dtPolyRef polys[512];
    float straight[256 * 3];
    double polygons = 0;
    for (auto _ : state) {
        const PathCase& c = cases[i++ & 63];
        dtPolyRef s = 0, e = 0;
        float sp[3], ep[3];
        // Passing the address of x relies on Vector3 holding x, y and z as three floats in a row.
        // The snapped points sp and ep, not the raw positions, go into the queries below.
        data.query->findNearestPoly(&c.from.x, extent, &data.filter, &s, sp);
        data.query->findNearestPoly(&c.to.x, extent, &data.filter, &e, ep);
        int n = 0, ns = 0;
        // Finds the corridor of polygons; findStraightPath then pulls it tight into corners. The
        // limits 512 and 256 must match the sizes of polys and straight.
        data.query->findPath(s, e, sp, ep, &data.filter, polys, &n, 512);
        data.query->findStraightPath(sp, ep, polys, n, straight, nullptr, nullptr, &ns, 256);
        polygons += n;
        benchmark::DoNotOptimize(straight);
    }
    state.counters["path_polygons"] = polygons / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PathDetour);

// The monster renews its destination every frame while the player walks.
void BM_SetDestinationEveryFrame(benchmark::State& state) {
    Level& level = TheLevel();
    EnsureMesh(level);
    Engine::SceneObject& o = level.world.CreateObject("Monster");
    o.GetTransform().SetPosition({3.5f, 0, 4.2f});
    auto& agent = o.AddComponent<Engine::NavigationAgent>();
    Vector3 target(20.5f, 0, 27.3f);
    int frame = 0;
    for (auto _ : state) {
        // The target walks from x = 20.5 to 22.45 in forty calls, then jumps back to the start.
        target.x = 20.5f + 0.05f * static_cast<float>(frame++ % 40); // 1.5 units a second at 30 fps
        // The world is not stepped in the loop, so the agent stays put and only the cost of the
        // call is measured.
        benchmark::DoNotOptimize(agent.SetDestination(target));
    }
    // Shows how many of the calls led to a new plan, which helps to explain the average time.
    state.counters["replans_per_call"] = static_cast<double>(agent.ReplanCount()) / static_cast<double>(state.iterations());
    level.world.Destroy(o);
    level.world.Step(1.0f / 30.0f);
}
BENCHMARK(BM_SetDestinationEveryFrame);

} // namespace

BENCHMARK_MAIN();
