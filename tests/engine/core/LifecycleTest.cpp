// The order in which the world calls a component's hooks, across several
// objects and activation changes.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins down when the world calls component hooks. Recorder appends the object's name and the hook
// to g_calls as each hook runs, and Take hands that list over and empties it, so a check sees only
// the calls since the one before. The tests create, switch and destroy objects, step the world by
// hand and compare. The last few use the same fixture to check the clock, the fixed physics steps
// and the target frame rate.
std::vector<std::string> g_calls;

class Recorder : public Engine::Component {
public:
    std::string tag;
    // Asks the object for its name in every hook, OnDestroyed included, so the object must still
    // be reachable while its components say goodbye.
    void Note(const char* hook) { g_calls.push_back(Object().Name() + tag + ":" + hook); }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnDestroyed() override { Note("destroyed"); }
};

// Swapping with an empty vector returns the calls and clears the shared list in one step. It is
// also called for that effect alone, to drop calls a test does not care about.
std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(g_calls);
    return out;
}

using Calls = std::vector<std::string>;
// One frame at the world's default target rate of 30.
constexpr float kFrame = 1.0f / 30.0f;

class Lifecycle : public ::testing::Test {
protected:
    // The list outlives each fixture, and the previous world is destroyed only after its test's
    // last check, so calls may be left over from it.
    void SetUp() override { g_calls.clear(); }
    Engine::World world;
};

TEST_F(Lifecycle, HooksRunInFrameOrderAcrossObjects) {
    Engine::SceneObject& a = world.CreateObject("A");
    Engine::SceneObject& b = world.CreateObject("B");
    a.AddComponent<Recorder>();
    b.AddComponent<Recorder>();
    // Created and enabled run as each component is added to an active object, before any frame is
    // stepped.
    EXPECT_EQ(Take(), (Calls{"A:created", "A:enabled", "B:created", "B:enabled"}));

    world.Step(kFrame);
    // Each phase covers all objects before the next one begins: A's late update comes after B's
    // frame, not straight after its own.
    EXPECT_EQ(Take(), (Calls{"A:first", "B:first", "A:frame", "B:frame", "A:late", "B:late"}));
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"A:frame", "B:frame", "A:late", "B:late"}));

    b.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"B:disabled"}));
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"A:frame", "A:late"}));

    // Coming back: enabled again, but created and first-frame only ever once.
    b.SetActive(true);
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"B:enabled", "A:frame", "B:frame", "A:late", "B:late"}));

    // Outside a frame the goodbye hooks have run by the time Destroy returns, and the reference a
    // must not be used again.
    world.Destroy(a);
    EXPECT_EQ(Take(), (Calls{"A:disabled", "A:destroyed"}));
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"B:frame", "B:late"}));
}

TEST_F(Lifecycle, ObjectActivatedLaterGetsItsCallsThen) {
    Engine::SceneObject& parent = world.CreateObject("P");
    parent.SetActive(false);
    Engine::SceneObject& child = world.CreateObject("C", &parent.GetTransform());
    // The child gets its component before the parent does, yet activation below reports P before
    // C, so the order follows the hierarchy and not the order of adding.
    child.AddComponent<Recorder>();
    parent.AddComponent<Recorder>();
    world.StepFrames(3, kFrame);
    EXPECT_TRUE(Take().empty()) << "nothing runs in an inactive hierarchy";
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"P:created", "P:enabled", "C:created", "C:enabled"}));
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"P:first", "C:first", "P:frame", "C:frame", "P:late", "C:late"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButStartsOnlyWhenEnabled) {
    Engine::SceneObject& o = world.CreateObject("O");
    // The object is switched off first so that the component can be disabled before any hook runs.
    // On an active object AddComponent would already have called created and enabled.
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>();
    r.SetEnabled(false);
    o.SetActive(true);
    world.Step(kFrame);
    // Created depends on the object being active, enabled and the frame hooks on the component as
    // well.
    EXPECT_EQ(Take(), (Calls{"O:created"}));
    EXPECT_FALSE(r.IsActiveAndEnabled());

    r.SetEnabled(true);
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"O:enabled", "O:first", "O:frame", "O:late"}));
    r.SetEnabled(false);
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"O:disabled"}));
}

// A component added during a frame starts on the next one.
class Spawner : public Engine::Component {
public:
    // Limits the spawning to one object, so the second step shows the new component's first frame
    // and nothing else.
    bool spawned = false;
    void OnFrame() override {
        if (spawned) return;
        spawned = true;
        GetWorld().CreateObject("Late").AddComponent<Recorder>();
    }
};

TEST_F(Lifecycle, ComponentAddedDuringFrameStartsNextFrame) {
    world.CreateObject("S").AddComponent<Spawner>();
    world.Step(kFrame);
    // The new component is created and enabled in the middle of the frame, but it gets neither a
    // frame nor a late call until the next step.
    EXPECT_EQ(Take(), (Calls{"Late:created", "Late:enabled"}));
    world.Step(kFrame);
    EXPECT_EQ(Take(), (Calls{"Late:first", "Late:frame", "Late:late"}));
}

TEST_F(Lifecycle, DestroyDuringFrameTakesEffectAtItsEnd) {
    Engine::SceneObject& a = world.CreateObject("A");
    a.AddComponent<Recorder>();
    // Follows the handle without a check. The victim is gone after one frame, so a second step
    // would meet a dead handle here; the test steps once.
    struct Killer : Engine::Component {
        Engine::Ref<Engine::SceneObject> victim;
        void OnFrame() override { GetWorld().Destroy(*victim); }
    };
    world.CreateObject("K").AddComponent<Killer>().victim = a;
    Take();
    // A weak handle can be asked about the object afterwards, while the plain reference a dangles
    // once the step is over.
    Engine::Ref<Engine::SceneObject> handle = a;
    world.Step(kFrame);
    // It still gets this frame's late update: removal waits for the walk to end.
    EXPECT_EQ(Take(), (Calls{"A:first", "A:frame", "A:late", "A:disabled", "A:destroyed"}));
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(Lifecycle, TimeAndFrameCount) {
    world.GetClock().timeScale = 0.5f;
    // Four frames of 0.25 s make 1.0 s unscaled and, at half speed, 0.5 s of game time. These
    // values are exact in binary, so the sums carry no rounding error.
    world.StepFrames(4, 0.25f);
    EXPECT_EQ(world.GetClock().frameCount, 4);
    EXPECT_DOUBLE_EQ(world.GetClock().time, 0.5);
    EXPECT_DOUBLE_EQ(world.GetClock().unscaledTime, 1.0);
    // Engine::Time needs no world to be passed and still shows the last frame's values after the
    // step: 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 0.25f);
    EXPECT_EQ(Engine::Time::FrameCount(), 4);
}

class Physics : public Engine::Component {
public:
    int steps = 0;
    float seen = 0.0f;
    void OnPhysicsStep() override {
        ++steps;
        // During a physics step DeltaTime is the fixed 0.02 s, not the 0.1 s of the frame around
        // it.
        seen = Engine::Time::DeltaTime();
    }
};

TEST_F(Lifecycle, PhysicsStepsAreFixedAndCatchUpIsBounded) {
    auto& p = world.CreateObject("P").AddComponent<Physics>();
    // 1 s of game time is 50 steps of 0.02 s; the first frame's 5 come before
    // the component's first frame, and a component steps only once started.
    world.StepFrames(10, 0.1f);
    EXPECT_EQ(p.steps, 45);
    EXPECT_FLOAT_EQ(p.seen, 0.02f);

    p.steps = 0;
    // Unbounded, 5 s would need 250 steps of 0.02 s in this one frame.
    world.Step(5.0f); // a hitch: at most the bounded catch-up, never hundreds
    EXPECT_LE(p.steps, world.GetClock().maxPhysicsStepsPerFrame);
    EXPECT_GT(p.steps, 0);
    p.steps = 0;
    world.Step(0.02f);
    // A backlog carried over would add further steps to the single one that 0.02 s is due.
    EXPECT_EQ(p.steps, 1) << "the dropped backlog does not come back";
}

TEST_F(Lifecycle, TargetFrameRateDefaultsToThirtyAndCanBeSet) {
    EXPECT_EQ(world.TargetFrameRate(), 30);
    world.SetTargetFrameRate(60);
    EXPECT_EQ(world.TargetFrameRate(), 60);
}

} // namespace
