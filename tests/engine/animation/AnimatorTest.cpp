/*
 * Drives an Animator through stepped world time and checks its parameters, state changes, timeline
 * events, root motion and behaviour when its controller is lost, then feeds faulty documents to
 * AnimatorController::Read. The fixture puts one animator on one object, reads its controller from
 * a shared JSON document and captures the log so that warnings can be asserted. A typical test
 * sets parameters or calls Play, advances the world with Step or StepSeconds, then reads
 * CurrentState, the transform or a listener component. The animator is handed a raw pointer, so a
 * shared_ptr in the fixture or the test must keep the controller alive for as long as it should
 * play.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Stands in for the footstep components: counts the footfalls the walking
// clip's timeline calls.
class FootfallListener : public Engine::Component {
public:
    int steps = 0;
    std::vector<int32_t> feet;
    void PlayerStep() { ++steps; }
    void StepWithFoot(int32_t foot) { feet.push_back(foot); }
    void Explode() { throw std::runtime_error("boom"); }
    // Must be set before Drop runs, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> onDrop;
    void Drop() { onDrop(); }
};

// Takes the root motion itself, as a character mover would.
class MotionTaker : public Engine::Component, public Engine::RootMotionReceiver {
public:
    // Sum of the position deltas received. They are stored here and not applied, so the object
    // moves only if the animator moves it as well.
    Engine::Vector3 total{0.0f};
    void OnAnimatorMove(Engine::Animator&, Engine::Vector3 delta, Engine::Quaternion) override { total += delta; }
};

} // namespace

// These strings are what a timeline event's "function" has to match. A handler left out here would
// be reported as missing, just as the deliberately unregistered "NobodyListens" is.
NODRETH_COMPONENT(FootfallListener) {
    type.Method("PlayerStep", &FootfallListener::PlayerStep);
    type.Method("StepWithFoot", &FootfallListener::StepWithFoot);
    type.Method("Explode", &FootfallListener::Explode);
    type.Method("Drop", &FootfallListener::Drop);
}

namespace {

using Engine::Animator;
using Engine::AnimatorController;
using nlohmann::json;

// Shared by the tests and const, so a test that needs other events edits a copy. Order matters:
// those tests reach Walk as states[1]. Walk lasts one second with two footfalls and moves 5 units
// per second along its own z. Attack lasts 0.5 s and leaves at exit time 1.0, the end of its clip.
// Turn has no transition of its own, so once played it stays until the "idle" trigger is set.
const json MonsterController = json::parse(R"({
  "parameters": [
    {"name": "walking", "type": "Bool"},
    {"name": "attack", "type": "Trigger"},
    {"name": "idle", "type": "Trigger"},
    {"name": "rage", "type": "Float", "default": 0.5},
    {"name": "phase", "type": "Int", "default": 2}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "idle", "length": 2.0, "loop": true},
    {"name": "Walk", "clip": "walk", "length": 1.0, "loop": true,
     "rootMotion": {"velocity": [0, 0, 5]},
     "events": [{"time": 0.25, "function": "PlayerStep"}, {"time": 0.75, "function": "PlayerStep"}]},
    {"name": "Attack", "clip": "attack", "length": 0.5},
    {"name": "Turn", "clip": "turn", "length": 1.0, "loop": true, "rootMotion": {"turnRate": 90}}
  ],
  "transitions": [
    {"from": "Any", "to": "Idle", "conditions": [{"parameter": "idle"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking", "mode": "If"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walking", "mode": "IfNot"}]},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0}
  ]
})");

std::shared_ptr<AnimatorController> MakeController(const json& document) {
    auto controller = std::make_shared<AnimatorController>();
    std::string error;
    // An ASSERT needs a function returning void, so a failed read is recorded and the controller
    // is still returned.
    EXPECT_TRUE(controller->Read(document, error)) << error;
    controller->SetPath("animation/monster.json");
    return controller;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Declaration order is construction order: the object needs the world and the animator needs
    // the object. Destruction runs backwards, so the fixture lets go of the controller before the
    // world that holds the animator is destroyed.
    Engine::World world;
    std::shared_ptr<AnimatorController> controller = MakeController(MonsterController);
    Engine::SceneObject& monster = world.CreateObject("Nodreth");
    Animator& animator = monster.AddComponent<Animator>();
    Engine::LogCapture log;

    // Only the address is passed on; the fixture's shared_ptr remains the owner through the whole
    // test.
    void SetUp() override { animator.controller = controller.get(); }
};

TEST_F(AnimatorTest, BoolsTriggersAndNumbersRoundTripByNameAndIdentifier) {
    const int32_t walking = Animator::StringToHash("walking");
    // Pins the number itself, not just the agreement between names and identifiers, so a change to
    // the hash function fails here.
    EXPECT_EQ(walking, 268466872) << "identifiers are stable across runs and machines";
    EXPECT_FALSE(animator.GetBool("walking"));
    // Written by identifier and read by name, then the other way round, to show that both reach
    // the same value.
    animator.SetBool(walking, true);
    EXPECT_TRUE(animator.GetBool("walking"));
    animator.SetBool("walking", false);
    EXPECT_FALSE(animator.GetBool(walking));

    animator.SetTrigger("attack");
    EXPECT_TRUE(animator.GetBool("attack"));
    animator.ResetTrigger(Animator::StringToHash("attack"));
    EXPECT_FALSE(animator.GetBool("attack"));
    // A bool flag set through SetBool on a trigger, cleared by a trigger reset.
    animator.SetBool("attack", true);
    EXPECT_TRUE(animator.GetBool("attack"));
    animator.ResetTrigger("attack");
    EXPECT_FALSE(animator.GetBool("attack"));

    EXPECT_FLOAT_EQ(animator.GetFloat("rage"), 0.5f);
    animator.SetFloat("rage", 2.5f);
    EXPECT_FLOAT_EQ(animator.GetFloat("rage"), 2.5f);
    EXPECT_EQ(animator.GetInteger("phase"), 2);
    animator.SetInteger("phase", 7);
    EXPECT_EQ(animator.GetInteger("phase"), 7);
    // With no warning logged, using SetBool and GetBool on the trigger "attack" counts as a proper
    // use and not as a type mismatch.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(AnimatorTest, MissingOrMistypedParametersWarnAndReadTheDefault) {
    EXPECT_FALSE(animator.GetBool("laught"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no parameter \"laught\""));
    animator.SetBool("run2", true);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no parameter \"run2\""));
    // An identifier that matches no parameter has no name to look up, and it still reads as zero.
    EXPECT_EQ(animator.GetInteger(Animator::StringToHash("nothing")), 0);
    // The write is refused and not converted: the Bool stays false although 1.0 was passed.
    animator.SetFloat("walking", 1.0f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is a Bool"));
    EXPECT_FALSE(animator.GetBool("walking"));
    // "phase" is an Int whose default is 2, yet reading it as a float gives 0. A mismatch yields
    // zero, neither the converted value nor the declared default.
    EXPECT_FLOAT_EQ(animator.GetFloat("phase"), 0.0f);
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionOnceAndIsConsumed) {
    // The first step puts the animator in the default state, so the trigger that follows is tested
    // from Idle.
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    animator.SetTrigger("attack");
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Attack");
    EXPECT_FALSE(animator.GetBool("attack")) << "the transition consumes its trigger";
    // The attack clip does not loop; its exit-time transition brings it back.
    world.StepSeconds(0.4f, 1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Attack");
    // Attack's exit time of 1.0 on a 0.5 s clip falls at 0.5 s. After 0.4 s it is still playing;
    // the further 0.2 s brings it to about 0.6 s, past the exit.
    world.StepSeconds(0.2f, 1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    // A bool keeps its transition until it is cleared; the any-state
    // trigger wins over the state's own transitions.
    animator.SetBool("walking", true);
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Walk");
    animator.SetTrigger("idle");
    // This step takes a single transition. It ends in Idle although "walking" already holds, and
    // the next step goes on to Walk.
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "Walk") << "walking is still true";
}

TEST_F(AnimatorTest, StateChangesAppearInTheTrace) {
    // Has to exist before the step, since it is the step that writes the state change.
    Engine::Trace::Capture trace;
    animator.SetBool("walking", true);
    world.Step(1.0f / 30);
    const auto lines = trace.Of("animation");
    // An ASSERT, because calling back() on an empty list below would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["object"], "Nodreth");
    EXPECT_EQ(lines.back()["state"], "Walk");
}

// The expected count is speed times seconds times two footfalls: 0.5 * 4 s plays 2 s of clip,
// hence 4.
struct EventCase {
    float speed;
    float seconds;
    int expectedSteps;
};

// Adds WithParamInterface to the existing fixture. TestWithParam would bring in a second
// ::testing::Test base beside the one AnimatorTest already has.
class AnimatorEventTest : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEventTest, FootfallsFollowThePlaybackSpeed) {
    auto& listener = monster.AddComponent<FootfallListener>();
    animator.SetBool("walking", true); // keeps the walk from going back to idle
    animator.Play("Walk");
    animator.speed = GetParam().speed;
    world.StepSeconds(GetParam().seconds, 1.0f / 30);
    // Two footfalls per second of clip, whatever the frame rate.
    EXPECT_EQ(listener.steps, GetParam().expectedSteps);
}

// Each moving case ends on a whole pass, and the footfalls at 0.25 and 0.75 lie well away from
// that end, so rounding in the summed frame times cannot change a count. Speed 0 never advances
// the clip, so nothing fires.
INSTANTIATE_TEST_SUITE_P(Speeds, AnimatorEventTest,
                         ::testing::Values(EventCase{1.0f, 4.0f, 8}, EventCase{0.5f, 4.0f, 4}, EventCase{0.0f, 4.0f, 0},
                                           EventCase{2.0f, 1.0f, 4}));

TEST_F(AnimatorTest, PassesThatFitInOneFrameGoByWithoutTheirEvents) {
    // Ten passes of the walk in one frame: each footfall sounds at most twice
    // (the end of this pass, the start of the next), never once a pass.
    auto& listener = monster.AddComponent<FootfallListener>();
    animator.SetBool("walking", true);
    animator.Play("Walk");
    animator.speed = 100.0f;
    // 0.1 s at speed 100 is 10 s of a one-second clip. Two footfalls, each heard at most twice,
    // give the upper limit of 4 where firing every pass would give 20.
    world.Step(0.1f);
    EXPECT_GE(listener.steps, 1);
    EXPECT_LE(listener.steps, 4);
}

TEST_F(AnimatorTest, EventsPassTheirArgumentAndSurviveAThrowingHandler) {
    auto& listener = monster.AddComponent<FootfallListener>();
    json document = MonsterController;
    // Explode comes first on purpose: the later events have to arrive although an earlier handler
    // in the same pass threw.
    document["states"][1]["events"] = json::parse(R"([
        {"time": 0.1, "function": "Explode"},
        {"time": 0.2, "function": "StepWithFoot", "argument": 1},
        {"time": 0.6, "function": "StepWithFoot", "argument": 0},
        {"time": 0.7, "function": "NobodyListens"}])");
    // Held in a local so that it outlives the steps below; the animator does not own it.
    auto withArguments = MakeController(document);
    animator.controller = withArguments.get();
    animator.SetBool("walking", true); // keeps the walk from going back to idle
    animator.Play("Walk");
    world.StepSeconds(1.0f, 1.0f / 30);
    // Comparing the whole vector checks the arguments, their order and that each event fired once
    // in the single pass.
    EXPECT_EQ(listener.feet, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "boom"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "\"NobodyListens\""));
}

TEST_F(AnimatorTest, RootMotionCarriesTheObjectAHundredUnits) {
    animator.applyRootMotion = true;
    // The velocity is along the clip's own z, so it has to be turned by the object's heading.
    // Motion applied in world axes would end at z = 100 instead of x = 100.
    monster.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f}); // facing +x
    animator.SetBool("walking", true); // keeps the walk from going back to idle
    animator.Play("Walk");
    // 20 s at 5 units per second is 100 units, added up over 1000 frames; the tolerance of 0.05
    // leaves room for rounding in that sum.
    world.StepSeconds(20.0f, 1.0f / 50); // 5 units per second
    const Engine::Vector3 p = monster.GetTransform().Position();
    EXPECT_NEAR(p.x, 100.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
}

TEST_F(AnimatorTest, RootMotionStaysStillWhenOffFrozenOrTakenByAReceiver) {
    animator.SetBool("walking", true); // keeps the walk from going back to idle
    animator.Play("Walk");
    world.StepSeconds(1.0f, 1.0f / 30);
    EXPECT_EQ(monster.GetTransform().Position(), Engine::Vector3(0.0f)) << "applyRootMotion is off";

    animator.applyRootMotion = true;
    animator.speed = 0.0f;
    world.StepSeconds(1.0f, 1.0f / 30);
    EXPECT_EQ(monster.GetTransform().Position(), Engine::Vector3(0.0f)) << "speed 0 freezes";

    animator.speed = 1.0f;
    // Added only after the first two phases, so total covers just the coming 2 s: 2 * 5 = 10 along
    // z. The transform stays at the origin because the receiver replaces the animator's own
    // movement.
    auto& taker = monster.AddComponent<MotionTaker>();
    world.StepSeconds(2.0f, 1.0f / 50);
    EXPECT_EQ(monster.GetTransform().Position(), Engine::Vector3(0.0f));
    EXPECT_NEAR(taker.total.z, 10.0f, 0.05f);
}

TEST_F(AnimatorTest, TurnRateRotatesAboutUp) {
    animator.applyRootMotion = true;
    animator.Play("Turn");
    // 90 degrees per second for one second. "walking" need not be set, since no transition out of
    // Turn depends on it.
    world.StepSeconds(1.0f, 1.0f / 50);
    EXPECT_NEAR(monster.GetTransform().EulerAngles().y, 90.0f, 0.1f);
}

TEST_F(AnimatorTest, WithoutAControllerItWarnsOnceAndDoesNothing) {
    animator.controller = nullptr;
    EXPECT_FALSE(animator.GetBool("walking"));
    animator.SetTrigger("idle");
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "");
    // The read, the trigger and the step all lack a controller, and together they may log one
    // warning, not one each.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, AControllerThatGoesAwayLeavesTheAnimatorIdle) {
    {
        // The block ends this controller's life while the animator still holds its address. The
        // test never resets that pointer, so the animator has to notice the loss by itself in the
        // next step.
        auto temporary = MakeController(MonsterController);
        animator.controller = temporary.get();
        animator.SetBool("walking", true); // keeps the walk from going back to idle
    animator.Play("Walk");
        EXPECT_EQ(animator.CurrentState(), "Walk");
    }
    world.Step(1.0f / 30);
    EXPECT_EQ(animator.CurrentState(), "");
}

TEST_F(AnimatorTest, AnEventThatDropsTheControllerEndsTheUpdateSafely) {
    auto& listener = monster.AddComponent<FootfallListener>();
    // A second listener on the same object, so that a handler is still waiting for the Drop call
    // when the first one has released the controller.
    auto& second = monster.AddComponent<FootfallListener>();
    json document = MonsterController;
    document["states"][1]["events"] = json::parse(R"([{"time": 0.1, "function": "Drop"}, {"time": 0.2, "function": "PlayerStep"}])");
    auto owned = MakeController(document);
    // Captures owned by reference, so owned has to stay in scope until the stepping is done.
    // Resetting it releases the controller while one of its own events is being delivered.
    listener.onDrop = [&] { owned.reset(); }; // the asset goes with its scene mid-event
    // Needed because Drop may reach this listener too, and an unset function would throw.
    second.onDrop = [] {};
    animator.controller = owned.get();
    animator.applyRootMotion = true;
    animator.SetBool("walking", true);
    animator.Play("Walk");
    // Long enough to pass both events, at 0.1 and at 0.2, so the missing PlayerStep comes from the
    // drop and not from stopping early.
    world.StepSeconds(0.5f, 1.0f / 30);
    EXPECT_FALSE(owned);
    EXPECT_EQ(listener.steps, 0) << "events after the drop do not fire";
    EXPECT_EQ(animator.CurrentState(), "");
}

struct BadController {
    // A merge patch merges objects key by key but replaces arrays whole, so a patch that touches
    // one state or transition has to give the complete array.
    const char* patch; // JSON merge patch onto a minimal controller
    const char* fragment;
};

class AnimatorControllerFormatTest : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerFormatTest, RefusesBadDataNamingThePath) {
    // Meant to be valid before patching, so that the patch is the one cause of the refusal.
    json document = json::parse(R"({"parameters": [{"name": "walking", "type": "Bool"}],
        "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1}],
        "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking"}]}]})");
    document.merge_patch(json::parse(GetParam().patch));
    AnimatorController controller;
    std::string error;
    EXPECT_FALSE(controller.Read(document, error));
    // Refusal alone is not enough: the message has to name the intended fault, or a case could
    // pass because of some other error.
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << error;
}

// Several patches leave more than one fault. Replacing the states with Idle alone also leaves the
// transition to Walk dangling, so those rows need the fault in the states to be the one reported.
// The numeric rows test narrowing: 5000000000 exceeds the 32-bit maximum of 2147483647,
// 18446744073709551615 is the largest unsigned 64-bit value and would become -1 if simply cast,
// and 1e39 fits a double but not a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerFormatTest,
    ::testing::Values(
        BadController{R"({"states": []})", "/states: a controller needs at least one state"},
        BadController{R"({"defaultState": "Run"})", "/defaultState: unknown state \"Run\""},
        BadController{R"({"parameters": [{"name": "walking", "type": "Boolean"}]})", "/parameters/0/type"},
        BadController{R"({"parameters": [{"name": "walking", "type": "Bool"}, {"name": "walking", "type": "Trigger"}]})",
                      "declared twice"},
        BadController{R"({"states": [{"name": "Idle", "length": 0}]})", "/states/0/length"},
        BadController{R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 2, "function": "F"}]}]})",
                      "/states/0/events/0/time"},
        BadController{R"({"transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "walking"}]}]})",
                      "/transitions/0/to: unknown state \"Run\""},
        BadController{R"({"transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "run"}]}]})",
                      "/transitions/0/conditions/0/parameter"},
        BadController{R"({"transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking", "mode": "Greater"}]}]})",
                      "/transitions/0/conditions/0/mode"},
        BadController{R"({"transitions": [{"from": "Idle", "to": "Walk"}]})", "needs conditions or an exit time"},
        BadController{R"({"parameters": [{"name": "walking", "type": "Int", "default": 5000000000}]})",
                      "/parameters/0/default: integer out of 32-bit range"},
        BadController{R"({"parameters": [{"name": "walking", "type": "Int", "default": 18446744073709551615}]})",
                      "/parameters/0/default: integer out of 32-bit range"},
        BadController{R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 0.5, "function": "F", "argument": 18446744073709551615}]}]})",
                      "/states/0/events/0/argument: integer out of 32-bit range"},
        BadController{R"({"transitions": [{"from": "Idle", "to": "Walk", "exitTime": 1e39}]})", "/transitions/0/exitTime"},
        BadController{R"({"states": {"name": "Idle"}})", "/states"},
        BadController{R"({"parameters": [["walking", "Bool"]]})", "/parameters/0"}));

} // namespace
