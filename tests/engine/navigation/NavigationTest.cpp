/*
 * Builds small levels from box colliders or a mesh, turns them into a navigation mesh, and checks
 * the paths and the agents that walk them. Most tests add their geometry first, call Build, then
 * set a destination and step the world in fixed frames before measuring where the agent stands.
 * Geometry or settings added later do not count until the next build. The mesh can also be built
 * in the background after a scene load, in which case a world step puts it into use.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/assets/Mesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::Vector3;
// Thirty frames make one second, which the distances and frame counts below rely on.
constexpr float kFrame = 1.0f / 30.0f;

// The mesh lies within a cell height of the floor: compare over the ground.
float FlatDistance(Vector3 a, Vector3 b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

Engine::SceneObject& Box(Engine::World& world, const std::string& name, Vector3 position, Vector3 size) {
    Engine::SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& box = o.AddComponent<Engine::BoxCollider>();
    box.m_size = size;
    box.Refresh();
    return o;
}

// A 20 x 20 floor (top at y = 0) with a wall across the middle, open at
// both ends... except where a test closes them.
struct Level {
    // Must stay above the service reference, which is initialised from it.
    Engine::World world;
    Engine::NavigationWorld& nav = world.Service<Engine::NavigationWorld>();
    // Leaves the mesh unbuilt, so a test can still add boxes or an agent before building.
    Level() {
        Box(world, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        // The floor runs from -10 to 10, which leaves an opening 3 units wide at each end.
        Box(world, "Wall", {0, 1.5f, 0}, {14, 3, 1}); // x from -7 to 7 at z = 0
    }
    // The object is placed before the agent component is added, so the agent starts out at its
    // spot rather than being moved there.
    Engine::NavigationAgent& Agent(Vector3 at) {
        Engine::SceneObject& o = world.CreateObject("Monster");
        o.GetTransform().SetPosition(at);
        return o.AddComponent<Engine::NavigationAgent>();
    }
};

TEST(Navigation, PathGoesAroundTheObstacle) {
    Level level;
    ASSERT_TRUE(level.nav.Build());
    EXPECT_GT(level.nav.PolygonCount(), 0);
    Engine::NavigationPath path;
    ASSERT_TRUE(level.nav.FindPath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_FALSE(path.partial);
    // Start and end make two corners, so a third proves at least one bend.
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the wall";
    float widest = 0.0f;
    // Takes the largest distance from the centre line on either side, as both ways round are
    // equally long and either may be chosen.
    for (const Vector3& c : path.corners) widest = std::max(widest, std::abs(c.x));
    EXPECT_GT(widest, 7.0f) << "it goes round an end of the wall";
    EXPECT_NEAR(path.corners.back().z, 5.0f, 0.2f);
    EXPECT_NEAR(path.corners.back().y, 0.0f, 0.2f);
}

TEST(Navigation, AnUnreachableDestinationGivesThePartialPathToTheNearestPoint) {
    Level level;
    // Spans x from -10 to -7; its twin covers 7 to 10, so together with the wall the barrier
    // reaches both edges of the floor.
    Box(level.world, "Left", {-8.5f, 1.5f, 0}, {3, 3, 1});
    Box(level.world, "Right", {8.5f, 1.5f, 0}, {3, 3, 1}); // the wall now closes the floor off
    ASSERT_TRUE(level.nav.Build());
    Engine::NavigationPath path;
    // FindPath still succeeds when the goal is cut off; a caller has to look at the partial flag
    // to learn that the path stops short.
    ASSERT_TRUE(level.nav.FindPath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_TRUE(path.partial);
    EXPECT_LT(path.corners.back().z, 0.0f) << "ends on the near side";
}

TEST(Navigation, AgentReachesItsDestinationAndStopsWithinItsStoppingDistance) {
    for (float stopping : {0.0f, 1.5f}) {
        Level level;
        ASSERT_TRUE(level.nav.Build());
        auto& agent = level.Agent({0, 0, -5});
        agent.m_stoppingDistance = stopping;
        agent.m_speed = 4.0f;
        ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
        // The way round the wall is a little over 17 units, about 4.5 seconds at speed 4, so 12
        // seconds leaves ample time to arrive and come to rest.
        level.world.StepSeconds(12.0f, kFrame);
        const Vector3 at = agent.GetTransform().Position();
        const float left = FlatDistance(at, Vector3(0, 0, 5));
        // With a stopping distance of 1.5 the agent must end between 1.35 and 1.55 from the goal.
        // With 0 the lower bound is negative and just the upper one counts.
        EXPECT_LE(left, stopping + 0.05f) << "stopping distance " << stopping;
        EXPECT_GE(left, stopping - 0.15f) << "stopping distance " << stopping;
        // Compared exactly: an agent that has arrived reports no leftover drift.
        EXPECT_EQ(agent.Velocity(), Vector3(0.0f));
        EXPECT_NEAR(at.y, 0.0f, 0.15f) << "on the floor";
    }
}

TEST(Navigation, AgentKeepsToItsSpeedAndTurnsTowardsItsWay) {
    Level level;
    ASSERT_TRUE(level.nav.Build());
    auto& agent = level.Agent({-3, 0, -5});
    agent.m_speed = 2.0f;
    // Makes the start-up negligible: full speed is reached in 0.02 seconds, under one frame, and a
    // turn rate of 3600 allows 120 degrees a frame, more than the 90 needed to face +x.
    agent.m_acceleration = 100.0f;
    agent.m_angularSpeed = 3600.0f;
    agent.SetDestination({3, 0, -5});
    level.world.StepFrames(15, kFrame);
    // Half a second at speed 2 is 1 unit, so the agent should be near x = -2.
    EXPECT_NEAR(agent.GetTransform().Position().x, -3.0f + 2.0f * 0.5f, 0.1f);
    EXPECT_NEAR(agent.GetTransform().Forward().x, 1.0f, 1e-3f);
}

TEST(Navigation, AStoppedAgentStaysPutAndADisabledOneDoesNothing) {
    Level level;
    ASSERT_TRUE(level.nav.Build());
    auto& agent = level.Agent({0, 0, -5});
    agent.SetDestination({0, 0, 5});
    level.world.StepFrames(10, kFrame);
    // The flag has to hold against new destinations: the loop below renews one every frame, and
    // the position must stay exactly equal, without even a small creep.
    agent.isStopped = true;
    agent.SetDestination(agent.GetTransform().Position());
    const Vector3 at = agent.GetTransform().Position();
    for (int i = 0; i < 30; ++i) {
        agent.SetDestination({0, 0, 5}); // renewed every frame, as the monster does
        level.world.Step(kFrame);
    }
    EXPECT_EQ(agent.GetTransform().Position(), at);

    auto& idle = level.Agent({5, 0, -5});
    idle.SetEnabled(false);
    // Given while the agent is disabled. It must not move yet, but the destination is remembered:
    // enabling it later is enough to set it off, with no second call.
    idle.SetDestination({5, 0, -8});
    level.world.StepFrames(30, kFrame);
    EXPECT_EQ(idle.GetTransform().Position(), Vector3(5, 0, -5));
    idle.SetEnabled(true);
    level.world.StepFrames(30, kFrame);
    EXPECT_LT(idle.GetTransform().Position().z, -6.0f);
}

// The target drifts 30 * 0.05 = 1.5 units in all. The upper bound allows the first plan, one for
// each replan distance covered, and one spare for rounding.
TEST(Navigation, ADestinationSetEveryFrameReplansOnlyWhenItMovesFar) {
    Level level;
    ASSERT_TRUE(level.nav.Build());
    auto& agent = level.Agent({0, 0, -8});
    Vector3 target(-4, 0, -4);
    for (int i = 0; i < 30; ++i) {
        target.x += 0.05f; // a walking player: 1.5 units a second
        agent.SetDestination(target);
        level.world.Step(kFrame);
    }
    EXPECT_LE(agent.ReplanCount(), 1 + int(30 * 0.05f / Engine::NavigationAgent::kReplanDistance) + 1);
    // At least one replan must follow the first, so this also fails if the replan distance is
    // raised beyond the 1.5 units of drift.
    EXPECT_GE(agent.ReplanCount(), 2);
}

TEST(Navigation, SceneSettingsAndSurfacesShapeTheMesh) {
    Engine::World world;
    auto& nav = world.Service<Engine::NavigationWorld>();
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that (b - a) x (c - a) points up: the first gives (10, 0, 10) x
    // (10, 0, 0) = (0, 100, 0).
    mesh->indices = {0, 2, 1, 0, 3, 2};
    Engine::SceneObject& ground = world.CreateObject("Ground");
    ground.AddComponent<Engine::NavigationSurface>().m_mesh = Engine::Ref<Engine::Mesh>(mesh.get());
    // A pushable crate is not level geometry.
    Engine::SceneObject& crate = Box(world, "Crate", {0, 0.5f, 0}, {1, 1, 1});
    // The rigidbody is what keeps the crate out of the mesh. As a plain collider it would cut a
    // hole at the origin wider than the 0.5 search below.
    crate.AddComponent<Engine::Rigidbody>();
    ASSERT_TRUE(nav.Build());
    Vector3 onMesh;
    EXPECT_TRUE(nav.SamplePosition({0, 0.3f, 0}, 0.5f, onMesh)) << "walkable where the crate stands";
    // A wide agent keeps farther from the edge.
    world.CreateObject("Settings").AddComponent<Engine::NavigationSettings>().m_agentRadius = 2.0f;
    // The new radius takes effect through this second build.
    ASSERT_TRUE(nav.Build());
    // The ground ends at x = 5, so a radius of 2 pulls the mesh back to about x = 3. A search of
    // 0.5 around 4.2 reaches down to 3.7 and finds nothing, while 2.5 is well inside.
    EXPECT_FALSE(nav.SamplePosition({4.2f, 0, 0}, 0.5f, onMesh));
    EXPECT_TRUE(nav.SamplePosition({2.5f, 0, 0}, 0.5f, onMesh));
}

TEST(Navigation, BuildsInTheBackgroundAfterASceneLoadAndAgentsPickItUp) {
    Level level;
    auto& agent = level.Agent({0, 0, -5});
    // The call reports failure but the destination is kept: nothing sets it again, yet the agent
    // arrives at the end of the test.
    EXPECT_FALSE(agent.SetDestination({0, 0, 5})) << "no mesh yet";
    level.world.NotifySceneLoaded(level.world.ActiveScene());
    EXPECT_TRUE(level.nav.IsBuilding());
    // Waiting finishes the work but does not put the mesh into use; that takes the step that
    // follows.
    level.nav.WaitForBuild();
    level.world.Step(kFrame); // installed at the start of the frame
    EXPECT_FALSE(level.nav.IsBuilding());
    EXPECT_TRUE(level.nav.HasMesh());
    level.world.StepSeconds(15.0f, kFrame);
    EXPECT_LT(FlatDistance(agent.GetTransform().Position(), Vector3(0, 0, 5)), 0.05f);
}

TEST(Navigation, NothingWalkableIsAWarningNotAMesh) {
    // Created before the build so that its warning is captured.
    Engine::LogCapture log;
    Engine::World world;
    auto& nav = world.Service<Engine::NavigationWorld>();
    EXPECT_FALSE(nav.Build());
    EXPECT_FALSE(nav.HasMesh());
    ASSERT_FALSE(log.Lines().empty());
}

} // namespace
