/*
 * Steps small physics worlds and checks which contact notifications reach the components on each
 * object, then how rigid bodies and their objects' transforms keep in step. Each test builds its
 * own world, attaches recorders or misbehaving handlers, runs a fixed stretch of time and compares
 * the names that were recorded. Both sides of a contact hear of it, each being given the other
 * one, so recorders often sit on both objects. Handlers die with their objects, so a count that
 * must survive them is kept in the test itself.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace PhysicsTest;

namespace {

// A one-shot volume: switches its own collider off inside the notification.
class OneShotVolume : public Engine::Component {
public:
    // Counts only contacts that pass the tag check, so an untagged visitor leaves it at zero.
    int fired = 0;
    bool deactivateObject = false;
    void OnTriggerEntered(Engine::Collider& other) override {
        if (!other.Object().CompareTag("Player")) return;
        ++fired;
        // Either way the volume goes out of the simulation while its own contact is still being
        // reported.
        if (deactivateObject) Object().SetActive(false);
        else GetComponent<Engine::Collider>()->SetEnabled(false);
    }
};

// Destroys whatever enters, and its own object too.
class Shredder : public Engine::Component {
public:
    // Must be set before the first step, as the handler writes through it without a check.
    int* heard = nullptr; // outlives the shredder
    void OnTriggerEntered(Engine::Collider& other) override {
        ++*heard;
        GetWorld().Destroy(other.Object());
        GetWorld().Destroy(Object());
    }
};

// Stands for a faulty handler: its exception must stop neither the step nor the other listeners.
class Thrower : public Engine::Component {
public:
    void OnTriggerEntered(Engine::Collider&) override { throw std::runtime_error("boom"); }
};

// A floor, a player at the origin and a trigger box spanning z = 3.5 to 4.5 in its way. The world
// is declared before the player because members are built in that order and MakePlayer needs a
// finished world.
struct Corridor {
    Engine::World world;
    Player player;
    Engine::SceneObject* volume;
    Corridor() : player(MakePlayer(world, {0, 0, 0})) {
        Floor(world);
        volume = &Box(world, "Volume", {0.0f, 1.0f, 4.0f}, {4.0f, 2.0f, 1.0f}, true);
        // The downward part keeps the mover pressed to the floor. Forward, 3 units per second for
        // 3 seconds is about 9 units, well past the volume's far face at 4.5.
        player.driver->velocity = {0.0f, -9.75f, 3.0f};
    }
    // Walks forward through the volume and out the other side.
    void WalkThrough() { world.StepSeconds(3.0f, kFrame); }
};

// One list entry per passage shows that the many frames spent inside the volume add nothing after
// the first.
TEST(Triggers, EnterOnceExitOnceForEachPassageWithTheOtherCollider) {
    Corridor c;
    auto& onVolume = c.volume->AddComponent<ContactRecorder>();
    auto& onPlayer = c.player.object->AddComponent<ContactRecorder>();
    c.WalkThrough();
    EXPECT_EQ(onVolume.entered, std::vector<std::string>{"Player"});
    EXPECT_EQ(onVolume.exited, std::vector<std::string>{"Player"});
    EXPECT_EQ(onPlayer.entered, std::vector<std::string>{"Volume"});
    EXPECT_EQ(onPlayer.exited, std::vector<std::string>{"Volume"});
    EXPECT_TRUE(onVolume.collided.empty()) << "a trigger volume gives no collision";
    // Back through it: a second entry.
    c.player.driver->velocity = {0.0f, -9.75f, -3.0f};
    // The player sets out from about z = 9 and ends near z = 0, so it crosses the volume
    // completely and leaves it again.
    c.WalkThrough();
    EXPECT_EQ(onVolume.entered.size(), 2u);
    EXPECT_EQ(onVolume.exited.size(), 2u);
    EXPECT_GT(c.player.object->GetTransform().Position().z, -9.0f); // never fell through the floor
}

// With its tag changed, the player still touches the volume, but the handler returns before it
// counts or disables anything.
TEST(Triggers, ATaggedOtherIsWhatOneShotTriggersCheck) {
    Corridor c;
    c.player.object->SetTag("Untagged");
    auto& shot = c.volume->AddComponent<OneShotVolume>();
    c.WalkThrough();
    EXPECT_EQ(shot.fired, 0);
    EXPECT_TRUE(c.volume->FindComponent<Engine::Collider>()->InPhysicsWorld()) << "untagged contact does not use it up";
}

TEST(Triggers, DisablingItsOwnColliderOrObjectInsideTheNotificationIsSafeAndFinal) {
    for (bool deactivate : {false, true}) {
        // The volume is used up by the first passage, so each variant needs a corridor of its own.
        Corridor c;
        auto& shot = c.volume->AddComponent<OneShotVolume>();
        shot.deactivateObject = deactivate;
        auto& onPlayer = c.player.object->AddComponent<ContactRecorder>();
        c.WalkThrough();
        c.player.driver->velocity = {0.0f, -9.75f, -3.0f};
        // The way back crosses the spot where the volume was; a second count here would mean it
        // had come back on.
        c.WalkThrough();
        EXPECT_EQ(shot.fired, 1) << (deactivate ? "object deactivated" : "collider disabled");
        EXPECT_TRUE(onPlayer.exited.empty()) << "a volume that switched off sends no exit";
    }
}

TEST(Triggers, DestroyingBothObjectsInsideTheNotificationIsSafe) {
    Engine::World world;
    Engine::SceneObject& volume = Box(world, "Volume", {0, 0, 0}, {4, 4, 4}, true);
    int heard = 0;
    volume.AddComponent<Shredder>().heard = &heard;
    for (int i = 0; i < 3; ++i) { // three bodies enter in the same step
        Engine::SceneObject& ball = world.CreateObject("Ball");
        // The balls stand at x = -1, 0 and 1, and at 0.8 across they don't touch each other. Their
        // lowest points are at 2.5 - 0.4 = 2.1, just above the volume's top at 2, so they start
        // outside and fall in together.
        ball.GetTransform().SetPosition({-1.0f + i, 2.5f, 0});
        ball.AddComponent<Engine::SphereCollider>().m_radius = 0.4f;
        ball.AddComponent<Engine::Rigidbody>();
        ball.AddComponent<ContactRecorder>();
    }
    world.StepSeconds(0.5f, kFrame);
    // Destruction waits for the frame's end: all three entries are heard, once.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(world.FindByName("Volume"), nullptr);
    // Zero covers the volume's collider and those of the three balls: destroying an object takes
    // its shape out of the physics world too.
    EXPECT_EQ(world.Service<Engine::PhysicsWorld>().ColliderCount(), 0);
    // Runs the emptied world on, so that a leftover reference to a removed body would get its
    // chance to show.
    world.StepSeconds(0.5f, kFrame);
}

// The log capture is set up first so that it is already listening when the handler throws. The
// recorder shares the volume with the thrower and must still get its one entry.
TEST(Triggers, AThrowingHandlerIsLoggedAndTheOthersStillHearTheContact) {
    Engine::LogCapture log;
    Corridor c;
    c.volume->AddComponent<Thrower>();
    auto& after = c.volume->AddComponent<ContactRecorder>();
    c.WalkThrough();
    EXPECT_EQ(after.entered.size(), 1u);
    EXPECT_FALSE(log.Lines().empty());
}

// The ball starts clear of the volume, whose top is at y = 1. Two seconds of free fall cover
// nearly 20 units, so ending below -3 shows that nothing held it up.
TEST(Triggers, BodiesFallingThroughAVolumeEnterAndExit) {
    Engine::World world;
    Engine::SceneObject& volume = Box(world, "Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& onVolume = volume.AddComponent<ContactRecorder>();
    Engine::SceneObject& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 3, 0});
    ball.AddComponent<Engine::SphereCollider>().m_radius = 0.25f;
    ball.AddComponent<Engine::Rigidbody>();
    world.StepSeconds(2.0f, kFrame);
    EXPECT_EQ(onVolume.entered, std::vector<std::string>{"Ball"});
    EXPECT_EQ(onVolume.exited, std::vector<std::string>{"Ball"});
    EXPECT_LT(ball.GetTransform().Position().y, -3.0f) << "a trigger blocks nothing";
}

// The crate's underside starts 1.5 above the floor, so it lands at roughly 5 units per second and
// then rests there for most of the three seconds. Resting contact must not be reported again.
TEST(Collisions, ABodyLandingOnTheFloorTellsBothObjectsOnce) {
    Engine::World world;
    Engine::SceneObject& floor = Floor(world);
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    Engine::SceneObject& crate = Box(world, "Crate", {0, 2, 0}, {1, 1, 1});
    crate.AddComponent<Engine::Rigidbody>();
    auto& onCrate = crate.AddComponent<ContactRecorder>();
    world.StepSeconds(3.0f, kFrame);
    EXPECT_EQ(onFloor.collided, std::vector<std::string>{"Crate"});
    EXPECT_EQ(onCrate.collided, std::vector<std::string>{"Floor"});
    ASSERT_EQ(onCrate.collisions.size(), 1u);
    EXPECT_GT(onCrate.collisions[0].normal.y, 0.9f) << "normal points from the floor to the crate";
    EXPECT_LT(onCrate.collisions[0].relativeVelocity.y, -1.0f) << "it was falling";
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f) << "the crate rests on the floor";
}

// Unhindered, the player would cover 6 units, but the wall's near face is at z = 2.5. It keeps
// pushing against the wall for the remaining time, and that still counts as one collision.
TEST(Collisions, TheMoverRunningIntoAWallIsACollisionForBoth) {
    Engine::World world;
    Floor(world);
    Engine::SceneObject& wall = Box(world, "Wall", {0, 1, 3}, {10, 2, 1});
    auto& onWall = wall.AddComponent<ContactRecorder>();
    Player p = MakePlayer(world, {0, 0, 0});
    auto& onPlayer = p.object->AddComponent<ContactRecorder>();
    p.driver->velocity = {0.0f, -9.75f, 2.0f};
    world.StepSeconds(3.0f, kFrame);
    EXPECT_EQ(onWall.collided, std::vector<std::string>{"Player"});
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
    EXPECT_EQ(onPlayer.collided, (std::vector<std::string>{"Floor", "Wall"}));
}

TEST(Rigidbodies, AnImpulseChangesVelocityByImpulseOverMass) {
    Engine::World world;
    Engine::SceneObject& crate = Box(world, "Crate", {0, 5, 0}, {1, 1, 1});
    auto& body = crate.AddComponent<Engine::Rigidbody>();
    body.m_mass = 2.0f;
    body.m_useGravity = false;
    // Runs after the fields are set and before the impulse, whose result depends on the mass of 2:
    // 4 / 2 = 2 along x and -1 / 2 = -0.5 along z.
    body.Refresh();
    body.AddImpulse({4.0f, 0.0f, -1.0f});
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(body.Velocity().z, -0.5f, 1e-5f);
    world.Step(0.02f);
    // One step at 2 units per second for 0.02 seconds gives 0.04.
    EXPECT_NEAR(crate.GetTransform().Position().x, 0.04f, 1e-4f) << "the object follows its body";
    EXPECT_NEAR(crate.GetTransform().Position().y, 5.0f, 1e-5f) << "no gravity";
}

TEST(Rigidbodies, GravityKinematicAndTeleportsSyncBothWays) {
    Engine::World world;
    Engine::SceneObject& falling = Box(world, "Falling", {0, 10, 0}, {1, 1, 1});
    falling.AddComponent<Engine::Rigidbody>();
    Engine::SceneObject& held = Box(world, "Held", {5, 10, 0}, {1, 1, 1});
    held.AddComponent<Engine::Rigidbody>().m_isKinematic = true;
    held.FindComponent<Engine::Rigidbody>()->Refresh();
    world.StepSeconds(1.0f, 0.02f);
    // Half g t squared, give or take the integrator.
    EXPECT_NEAR(falling.GetTransform().Position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(held.GetTransform().Position().y, 10.0f);
    // Gameplay moves a simulated body: the body goes there, keeping its velocity.
    const float speed = falling.FindComponent<Engine::Rigidbody>()->Velocity().y;
    falling.GetTransform().SetPosition({0, 20, 0});
    world.Step(0.02f);
    // After a second of falling the speed is near -9.81, so one step should lead to about 19.8. A
    // body that lost its velocity in the move would stay close to 20 and fail.
    EXPECT_NEAR(falling.GetTransform().Position().y, 20.0f + speed * 0.02f, 0.01f);
}

TEST(Rigidbodies, AKinematicBodyMovedIntoAVolumeTriggersIt) {
    Engine::World world;
    Engine::SceneObject& volume = Box(world, "Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& onVolume = volume.AddComponent<ContactRecorder>();
    Engine::SceneObject& door = Box(world, "Door", {5, 0, 0}, {1, 1, 1});
    door.AddComponent<Engine::Rigidbody>().m_isKinematic = true;
    door.FindComponent<Engine::Rigidbody>()->Refresh();
    // Settles the door outside the volume first, so the entry can only come from the move that
    // follows. The second step after the move checks that staying inside isn't a new entry.
    world.Step(0.02f);
    door.GetTransform().SetPosition({0, 0, 0});
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(onVolume.entered, std::vector<std::string>{"Door"});
}

} // namespace
