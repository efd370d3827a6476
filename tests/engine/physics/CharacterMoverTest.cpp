/*
 * Drives a capsule character through small physics scenes and checks where it ends up, what it
 * touched and whether it counts as grounded. The shared test scene supplies the floor, the boxes
 * and a player whose driver holds a velocity, applied frame by frame, and records height and
 * ground contact. A test builds its scene, may let the player settle for a few frames, sets the
 * driver's velocity and steps the world. The velocity includes a constant downward pull, which
 * keeps the character pressed to the ground as it walks.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/assets/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace PhysicsTest;

namespace {

// The object's position is the middle of a capsule 2 units high, so the feet are 1 below it.
// MakePlayer is given the height of the feet, so a player made at y = 0 starts with this at 0.
float Feet(const Player& p) { return p.object->GetTransform().Position().y - 1.0f; }

TEST(CharacterMover, SettlesOnTheFloorUnderTheConstantPullWithoutJitter) {
    Engine::World world;
    Floor(world);
    Player p = MakePlayer(world, {0.0f, 3.0f, 0.0f});
    world.StepFrames(90, kFrame);
    const auto& h = p.driver->heights;
    // Falls at the full pull first.
    EXPECT_NEAR(h[0] - h[1], 9.75f * kFrame, 1e-4f);
    // Then the last two seconds are one height, grounded every frame.
    for (size_t i = 30; i < h.size(); ++i) {
        EXPECT_EQ(h[i], h.back()) << "frame " << i;
        EXPECT_TRUE(p.driver->grounded[i]) << "frame " << i;
    }
    // The mover may hover by up to its skin width, so the feet need not touch the floor exactly.
    EXPECT_NEAR(Feet(p), 0.0f, p.mover->m_skinWidth + 1e-3f);
    EXPECT_GE(Feet(p), -1e-3f) << "never sinks into the floor";
    EXPECT_TRUE(HasFlag(p.mover->LastFlags(), Engine::CollisionFlags::Below));
}

TEST(CharacterMover, SinksAtTheFullPullOverAGap) {
    Engine::World world;
    Player p = MakePlayer(world, {0.0f, 0.0f, 0.0f});
    world.StepFrames(30, kFrame);
    // The fall has constant speed: 9.75 units in one second. Acceleration from rest at that rate
    // would cover just half of it.
    EXPECT_NEAR(Feet(p), -9.75f * 30 * kFrame, 1e-3f);
    EXPECT_FALSE(p.mover->IsGrounded());
}

TEST(CharacterMover, DoesNotTunnelThroughAThinFloorFromHigh) {
    Engine::World world;
    // Each frame moves 40 times the floor's thickness, so checking the end position alone would
    // step right over it; the whole path has to be swept.
    Floor(world, {40.0f, 0.05f, 40.0f});
    Player p = MakePlayer(world, {0.0f, 30.0f, 0.0f});
    p.driver->velocity = {0.0f, -60.0f, 0.0f}; // 2 units a frame
    // The drop of 30 takes 15 frames at this speed, well within the 40.
    world.StepFrames(40, kFrame);
    EXPECT_GT(Feet(p), -0.5f);
    EXPECT_TRUE(p.mover->IsGrounded());
}

TEST(CharacterMover, SlidesAlongAWallHitAt45Degrees) {
    Engine::World world;
    Floor(world);
    Box(world, "Wall", {0.0f, 1.5f, 2.0f}, {40.0f, 3.0f, 1.0f}); // face at z = 1.5
    Player p = MakePlayer(world, {0.0f, 0.0f, 0.0f});
    const float speed = 3.0f;
    // Splits the speed evenly, about 2.12 along each of x and z, and repeats the downward pull,
    // since setting the velocity replaces it.
    p.driver->velocity = {speed * std::sqrt(0.5f), -9.75f, speed * std::sqrt(0.5f)};
    world.StepSeconds(2.0f, kFrame);
    const Engine::Vector3 at = p.object->GetTransform().Position();
    // The capsule's radius is 0.5, so its centre has to stop at about z = 1.
    EXPECT_LT(at.z, 1.5f - 0.5f + 1e-3f) << "the capsule stays out of the wall";
    EXPECT_GT(at.z, 0.8f) << "it reached the wall";
    // Along the wall it keeps the tangential part of its motion.
    EXPECT_NEAR(at.x, speed * std::sqrt(0.5f) * 2.0f, 0.35f);
    EXPECT_TRUE(HasFlag(p.mover->LastFlags(), Engine::CollisionFlags::Sides));
    EXPECT_TRUE(p.mover->IsGrounded());
}

// The limit lies between 0.28, which must be climbed, and 0.5, which must stop the player like a
// wall.
TEST(CharacterMover, ClimbsStepsUpToTheStepOffsetOnly) {
    struct Case {
        float rise;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.5f, false}}) {
        Engine::World world;
        Floor(world);
        Box(world, "Step", {0.0f, c.rise / 2.0f, 6.0f}, {10.0f, c.rise, 8.0f}); // front at z = 2
        Player p = MakePlayer(world, {0.0f, 0.0f, 0.0f});
        // Lets the player come to rest first, so that the walk starts grounded.
        world.StepFrames(10, kFrame);
        p.driver->velocity = {0.0f, -9.75f, 2.0f};
        // Enough for 6 units at speed 2, well past the step's front. A blocked player stops with
        // its centre one radius short of it, at z = 1.5.
        world.StepSeconds(3.0f, kFrame);
        const float z = p.object->GetTransform().Position().z;
        if (c.climbs) {
            EXPECT_NEAR(Feet(p), c.rise, p.mover->m_skinWidth + 1e-3f) << "rise " << c.rise;
            EXPECT_GT(z, 3.0f) << "rise " << c.rise;
        } else {
            EXPECT_NEAR(Feet(p), 0.0f, p.mover->m_skinWidth + 1e-3f) << "rise " << c.rise;
            EXPECT_LT(z, 1.5f + 1e-3f) << "rise " << c.rise;
        }
        EXPECT_TRUE(p.mover->IsGrounded()) << "rise " << c.rise;
    }
}

TEST(CharacterMover, WalksUpRampsUnderTheSlopeLimitAndNotOver) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{25.0f, true}, Case{60.0f, false}}) {
        Engine::World world;
        Floor(world);
        // A slab tilted about x, rising along +z; its lower edge meets the floor near z = 2.
        Engine::SceneObject& ramp = Box(world, "Ramp", {0, 0, 0}, {10.0f, 0.2f, 20.0f});
        const float r = glm::radians(c.degrees);
        // A positive pitch turns forward down, so the angle is negated to make the slab rise along
        // +z.
        ramp.GetTransform().SetRotation(Engine::Math::Euler(-c.degrees, 0.0f, 0.0f));
        // Moves the centre half the slab's length up the slope from its lower edge. At 25 degrees
        // that is y = 4.23 and z = 11.06.
        ramp.GetTransform().SetPosition({0.0f, 10.0f * std::sin(r), 2.0f + 10.0f * std::cos(r)});
        Player p = MakePlayer(world, {0.0f, 0.0f, 0.0f});
        world.StepFrames(10, kFrame);
        p.driver->velocity = {0.0f, -9.75f, 2.0f};
        world.StepSeconds(3.0f, kFrame);
        // Unhindered, the player would get 4 units past the lower edge, about 1.9 up at 25
        // degrees, so 1.0 leaves room for speed lost on the slope. On the steep ramp a small lift
        // at the foot is tolerated.
        if (c.climbs) EXPECT_GT(Feet(p), 1.0f) << c.degrees << " degrees";
        else EXPECT_LT(Feet(p), 0.35f) << c.degrees << " degrees";
    }
}

TEST(CharacterMover, ReportsWhatItHitAndGetsOutOfSomethingPlacedIntoIt) {
    Engine::World world;
    Floor(world);
    Player p = MakePlayer(world, {0.0f, 0.0f, 0.0f});
    world.StepFrames(5, kFrame);
    // Stops the test here if nothing was hit, as taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(p.mover->LastHits().empty());
    EXPECT_EQ(p.mover->LastHits().back().collider->Object().Name(), "Floor");
    // A crate dropped half into the capsule pushes it out sideways.
    Box(world, "Crate", {0.6f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    world.StepFrames(5, kFrame);
    // The crate's near face is at x = 0.1, so the capsule's centre must be pushed back a full
    // radius to -0.4, give or take 0.02.
    EXPECT_LT(p.object->GetTransform().Position().x, 0.1f - 0.5f + 0.02f);
}

} // namespace

namespace {

TEST(CharacterMover, StandsOnTriangleMeshFloors) {
    Engine::World world;
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Wound so that both triangles face up. They share the diagonal where x equals z.
    mesh->indices = {0, 3, 2, 0, 2, 1};
    Engine::SceneObject& ground = world.CreateObject("Ground");
    auto& collider = ground.AddComponent<Engine::MeshCollider>();
    collider.m_mesh = Engine::Ref<Engine::Mesh>(mesh.get());
    collider.Refresh();
    Player p = MakePlayer(world, {0.0f, 1.0f, 0.0f});
    // The player lands at the seam between the two triangles and drifts off it to about (2, 1), so
    // both the shared edge and a triangle's inside have to hold it.
    p.driver->velocity = {1.0f, -9.75f, 0.5f};
    world.StepSeconds(2.0f, kFrame);
    EXPECT_NEAR(Feet(p), 0.0f, p.mover->m_skinWidth + 1e-3f);
    EXPECT_TRUE(p.mover->IsGrounded());
}

} // namespace
