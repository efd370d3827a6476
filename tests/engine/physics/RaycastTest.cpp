/*
 * Casts single rays into small worlds and checks which object answers, and at what distance, point
 * and normal. Raycast is given no world, so each test creates its own before casting and has no
 * other alive beside it. Shapes are placed at known distances along the ray, which makes the
 * expected hit simple arithmetic. Between casts the tests change layers, settings, activity or
 * position to see when a shape stops or starts being found; where an object is moved after its
 * collider exists, a step comes before the ray.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/physics/Physics.h"
#include "engine/assets/Mesh.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestTypes.h"

#include <gtest/gtest.h>

using namespace PhysicsTest;
using Engine::Physics::Raycast;
using Engine::RaycastHit;

namespace {

// A 1-unit cube whose near face is `distance` ahead of the origin along +z.
Engine::SceneObject& CubeAhead(Engine::World& world, const std::string& name, float distance, bool trigger = false) {
    // The centre lies half an edge beyond the near face: a distance of 1.5 puts it at z = 2 and
    // the far face at 2.5.
    return Box(world, name, {0.0f, 0.0f, distance + 0.5f}, {1.0f, 1.0f, 1.0f}, trigger);
}

// The near face decides, not the centre: at 1.999 the cube's centre is out of reach, yet it is
// hit.
TEST(Raycast, ReachDecidesWhatTheLookRayFinds) {
    struct Case {
        float distance, reach;
        bool hit;
    };
    for (const Case c : {Case{1.5f, 2.0f, true}, Case{2.5f, 2.0f, false}, Case{1.999f, 2.0f, true}, Case{0.2f, 2.0f, true}}) {
        // A new world for each case, so that no cube of an earlier case can answer.
        Engine::World world;
        CubeAhead(world, "Target", c.distance);
        RaycastHit hit;
        EXPECT_EQ(Raycast({0, 0, 0}, {0, 0, 1}, c.reach, hit), c.hit) << "at " << c.distance << " with reach " << c.reach;
        if (c.hit) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_EQ(hit.object->Name(), "Target");
            EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
            // The normal points out of the face, back towards where the ray came from.
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        }
    }
}

// The nearest cube is created second of three, so neither the first nor the last one made would be
// the right answer.
TEST(Raycast, NearestHitWinsWhateverTheCreationOrder) {
    Engine::World world;
    CubeAhead(world, "Far", 5.0f);
    CubeAhead(world, "Near", 3.0f);
    CubeAhead(world, "Farther", 8.0f);
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, hit)); // direction need not be unit length
    EXPECT_EQ(hit.object->Name(), "Near");
    // Distance is in world units: measured in lengths of the direction, which is 2 long here, it
    // would come out as 1.5.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_EQ(&hit.collider->Object(), hit.object.Get());
}

// The glass stands in front of the wall, so the name that comes back tells whether the mask let
// the ray see it.
TEST(Raycast, IgnoreRaycastLayerIsPassedThroughByDefaultOnly) {
    Engine::World world;
    CubeAhead(world, "Glass", 1.0f).SetLayer(Engine::Layers::IgnoreRaycast);
    CubeAhead(world, "Wall", 4.0f);
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Wall");
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit, Engine::AllLayers));
    EXPECT_EQ(hit.object->Name(), "Glass");
    // This mask takes in neither the glass's layer nor the wall's, so the ray finds nothing at
    // all.
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit, Engine::Layers::Mask(7)));
    EXPECT_EQ(Engine::Layers::Name(2), "Ignore Raycast");
    EXPECT_EQ(Engine::Layers::FromName("Default"), 0);
}

TEST(Raycast, TriggerVolumesStopRaysOnlyWhileTheProjectSaysSo) {
    Engine::World world;
    CubeAhead(world, "Volume", 1.0f, true);
    CubeAhead(world, "Wall", 4.0f);
    RaycastHit hit;
    EXPECT_TRUE(Engine::Physics::Settings().queriesHitTriggers);
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Volume");
    // Changed between two identical rays with no step in between: the setting has to count from
    // the very next cast.
    Engine::Physics::Settings().queriesHitTriggers = false;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Wall");
}

TEST(Raycast, TheTriggerSettingComesFromTheSceneData) {
    // A volume 1 unit ahead and a wall behind it; the scene either leaves the
    // setting alone or turns it off.
    struct Case {
        // Spliced into the object list straight after the wall, so an added object must bring its
        // own leading comma to keep the JSON valid.
        const char* settings;
        const char* firstHit;
    } cases[] = {{"", "Volume"},
                 {R"(, {"name": "Project", "components": [{"type": "PhysicsProjectSettings", "fields": {"m_queriesHitTriggers": false}}]})", "Wall"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstHit);
        SceneTests::AssetFolder folder;
        folder.Write("scenes/Hall.json",
                     std::string(R"({"objects": [)"
                                 R"({"name": "Volume", "transform": {"position": [0, 0, 1.5]}, "components": [{"type": "BoxCollider", "fields": {"m_isTrigger": true}}]},)"
                                 R"({"name": "Wall", "transform": {"position": [0, 0, 4.5]}, "components": [{"type": "BoxCollider"}]})") +
                         c.settings + "]}");
        Engine::World world;
        // The scene is asked for by its bare name, without the folder and extension it was written
        // under.
        ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Hall"));
        world.Step(0.02f);
        RaycastHit hit;
        ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
        EXPECT_EQ(hit.object->Name(), c.firstHit);
    }
}

TEST(Raycast, DisabledCollidersInactiveObjectsAndTheShapeTheRayStartsInAreNeverHit) {
    Engine::World world;
    Engine::SceneObject& disabled = CubeAhead(world, "Disabled", 1.0f);
    Engine::SceneObject& hidden = CubeAhead(world, "Hidden", 2.0f);
    CubeAhead(world, "Wall", 6.0f);
    // Feet at y = -1 put the capsule's centre exactly at the origin.
    Player player = MakePlayer(world, {0.0f, -1.0f, 0.0f}); // the ray starts inside the capsule
    disabled.FindComponent<Engine::Collider>()->SetEnabled(false);
    hidden.SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Wall");
    // Back on: hit again, so removal was not permanent.
    disabled.FindComponent<Engine::Collider>()->SetEnabled(true);
    hidden.SetActive(true);
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Disabled");
    // Nor a box or a sphere it starts in.
    Box(world, "Crate", {0.0f, -3.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    Engine::SceneObject& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({0.0f, -3.0f, 3.0f});
    ball.AddComponent<Engine::SphereCollider>().m_radius = 1.0f;
    // From the crate's centre the ray leaves through the bottom face 1 unit away, well within
    // reach, and even that face must not count. The ball's ray next does the same through its
    // side.
    EXPECT_FALSE(Raycast({0, -3, 0}, {0, -1, 0}, 10.0f, hit));
    EXPECT_FALSE(Raycast({0, -3, 3}, {1, 0, 0}, 10.0f, hit));
    // From outside, the player's capsule is hit.
    ASSERT_TRUE(Raycast({0, 0, -5}, {0, 0, 1}, 10.0f, hit));
    // This ray starts at z = -5 and meets the capsule around the origin before any of the cubes
    // beyond it.
    EXPECT_EQ(hit.object.Get(), player.object);
}

TEST(Raycast, ColliderFollowsItsMovedObjectAtTheNextStep) {
    Engine::World world;
    Engine::SceneObject& cube = CubeAhead(world, "Cube", 1.0f);
    cube.GetTransform().SetPosition({0.0f, 10.0f, 1.5f});
    world.Step(kFrame);
    RaycastHit hit;
    // The place the cube was created in must be empty after the step, not only the new one filled.
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_TRUE(Raycast({0, 10, 0}, {0, 0, 1}, 10.0f, hit));
}

TEST(Raycast, HitsTriangleMeshesAndSpheres) {
    Engine::World world;
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Two triangles make a flat square of 10 by 10 and share the diagonal from corner 0 to corner
    // 2. The downward ray meets the square at its centre, right on that seam, so a gap between the
    // triangles would let it through.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    Engine::SceneObject& ground = world.CreateObject("Ground");
    auto& collider = ground.AddComponent<Engine::MeshCollider>();
    collider.m_mesh = Engine::Ref<Engine::Mesh>(mesh.get());
    collider.Refresh();
    ground.GetTransform().SetPosition({0, -2, 0});
    Engine::SceneObject& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({3, 0, 0});
    ball.AddComponent<Engine::SphereCollider>().m_radius = 0.5f;
    world.Step(kFrame);
    RaycastHit hit;
    ASSERT_TRUE(Raycast({0, 0, 0}, {0, -1, 0}, 3.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Ground");
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
    ASSERT_TRUE(Raycast({0, 0, 0}, {1, 0, 0}, 3.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Ball");
    // The ball's centre is 3 away and its radius 0.5, so its surface begins at 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

} // namespace
