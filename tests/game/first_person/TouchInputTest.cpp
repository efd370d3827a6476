// Touch input: the floating joystick's vector and knob, the camera drag
// distances, and the scripted walk that takes the joystick's place.
#include "tests/game/first_person/TouchHud.h"

#include "game/first_person/WalkPlayerWhileEnable.h"

#include <glm/geometric.hpp>

using Engine::Vector2;
using Engine::Vector3;
using UiTest::Screen;

namespace FirstPersonTest {
namespace {

// The checks do not stop the test, so callers assert the size of a recorder before they index it
// where the count matters.
void ExpectVector(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class JoystickTest : public TouchHud {};

TEST_F(JoystickTest, HiddenUntilTouchedAndAZeroVectorEveryFrameMeanwhile) {
    EXPECT_FALSE(group->ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        FreshFrame();
        ASSERT_EQ(moves.size(), 1u);
        ExpectVector(moves[0], Vector3(0.0f));
    }
}

TEST_F(JoystickTest, ATouchThatNeverMovesShowsTheJoystickThereAndSendsZero) {
    // Positions count from the screen's centre, so a negative x lands in the joystick area on the
    // left half.
    Down(Screen(-300, -100));
    FreshFrame();
    EXPECT_TRUE(group->ActiveSelf());
    EXPECT_EQ(BackgroundCentre(), Screen(-300, -100));
    // The first frame brings the joystick up. This second one, with the finger still held, shows
    // that the poll goes on sending zero.
    FreshFrame();
    ASSERT_EQ(moves.size(), 1u);
    ExpectVector(moves[0], Vector3(0.0f));
}

TEST_F(JoystickTest, ADragIsMeasuredAcrossTheBackgroundAndTheKnobFollows) {
    Engine::LogCapture log;
    const Vector2 at = Screen(-300, -100);
    Down(at);
    MoveTo(at + Vector2(100, 0)); // same frame as the touch: the right edge of the background
    FreshFrame();
    // The offset is divided by the background's size: 100 / 200 = 0.5. The stick keeps it as (h,
    // 0, v), with the vertical part in z.
    ExpectVector(stick->inputVector, Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(KnobOffset().x, 50.0f, 1e-3f); // a quarter of the width from the centre
    EXPECT_NEAR(KnobOffset().y, 0.0f, 1e-3f);
    ASSERT_EQ(moves.size(), 1u);
    ExpectVector(moves[0], Vector3(0.5f, 0.0f, 0.0f)); // (h, v, 0): forwards is y from here on
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

    // The offset counts from the background's centre, not from the last position: x falls back to
    // 0 and y is 40 / 200 = 0.2.
    MoveTo(at + Vector2(0, 40)); // up is forwards
    FreshFrame();
    ExpectVector(moves[0], Vector3(0.0f, 0.2f, 0.0f));
}

TEST_F(JoystickTest, FarOutsideTheBackgroundTheVectorStaysUnitAndTheKnobStopsAtSizeOverRadiusFactor) {
    struct Case {
        int32_t radiusFactor;
        Vector2 direction;
    };
    // Each direction has length 1 (0.36 + 0.64 = 1), so direction times travel is the exact knob
    // offset. Factor 2 gives 200 / 2 = 100 px, so (0.6, -0.8) ends at (60, -80); factor 4 gives 50
    // px and (-40, 30).
    for (const Case& c : {Case{2, {1, 0}}, Case{2, {0.6f, -0.8f}}, Case{4, {-0.8f, 0.6f}}, Case{1, {0, 1}}}) {
        SCOPED_TRACE(c.radiusFactor);
        stick->radiusFactor = c.radiusFactor;
        const Vector2 at = Screen(-300, 0);
        Down(at);
        MoveTo(at + c.direction * 5000.0f);
        FreshFrame();
        EXPECT_NEAR(glm::length(stick->inputVector), 1.0f, 1e-5f);
        const float travel = 200.0f / static_cast<float>(c.radiusFactor);
        EXPECT_NEAR(KnobOffset().x, c.direction.x * travel, 1e-2f);
        EXPECT_NEAR(KnobOffset().y, c.direction.y * travel, 1e-2f);
        // The finger is lifted and the release gets its own frame, so that the next case starts
        // with a press of its own.
        Up(at + c.direction * 5000.0f);
        Frame();
    }
}

TEST_F(JoystickTest, LiftingTheFingerZeroesTheNextVectorAndHidesTheJoystick) {
    const Vector2 at = Screen(-300, 0);
    Down(at);
    // (60, 80) / 200 gives (0.3, 0.4), and the knob travels 100 px per unit, so it comes to rest
    // at (30, 40).
    MoveTo(at + Vector2(60, 80));
    Frame();
    ExpectVector(stick->inputVector, Vector3(0.3f, 0.0f, 0.4f));
    Up(at + Vector2(60, 80));
    FreshFrame();
    EXPECT_FALSE(group->ActiveSelf());
    ASSERT_EQ(moves.size(), 1u);
    ExpectVector(moves[0], Vector3(0.0f));
    // The knob shows where it was left until the next drag.
    EXPECT_NEAR(KnobOffset().x, 30.0f, 1e-3f);
    EXPECT_NEAR(KnobOffset().y, 40.0f, 1e-3f);
}

TEST_F(JoystickTest, ADragThatCannotBeMappedOntoTheBackgroundChangesNothing) {
    const Vector2 at = Screen(-300, 0);
    Down(at);
    MoveTo(at + Vector2(50, 0));
    Frame();
    background->GetTransform().SetLocalScale(Vector3(0.0f)); // collapsed: no plane to map onto
    MoveTo(at + Vector2(0, 90));
    FreshFrame();
    // Still 50 / 200 from the first drag; had the second one been mapped, x would be 0 and z 90 /
    // 200 = 0.45. The poll keeps sending the last good vector.
    ExpectVector(stick->inputVector, Vector3(0.25f, 0.0f, 0.0f));
    EXPECT_NEAR(KnobOffset().x, 25.0f, 1e-3f);
    ExpectVector(moves[0], Vector3(0.25f, 0.0f, 0.0f));
}

TEST_F(JoystickTest, AJoystickThatLostItsBackgroundReportsThePressAndGoesOn) {
    // Scene data cannot get here (a load-time rule refuses it); code that
    // destroys the background can, and a release build must not read past
    // the child list.
    world.Destroy(*background);
    // The background takes its knob and stick along, so those fixture pointers must not be used
    // from here on.
    Frame();
    Engine::LogCapture log;
    const Vector2 at = Screen(-300, 0);
    Down(at);
    FreshFrame();
    // The failed press is caught and logged with the handler, object path and component type, so
    // changing any of those names changes this text. The release below must still hide the group.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnPointerDown of Canvas/JoystickArea (Systems::Joystick::CreateJoystick) failed: missing reference: object 'Canvas/JoystickArea/Joystick' has no child 0 (it has none)"));
    Up(at);
    FreshFrame();
    EXPECT_FALSE(group->ActiveSelf());
}

TEST_F(JoystickTest, AxesReplaceTheJoystickAndAreSentUnchanged) {
    joystick->useAxis = true;
    Engine::Input::SetAxis("Horizontal", 1.0f);
    Engine::Input::SetAxis("Vertical", 1.0f);
    // No finger is down, so the ones can only come from the axes.
    FreshFrame();
    ASSERT_EQ(moves.size(), 1u);
    ExpectVector(moves[0], Vector3(1.0f, 1.0f, 0.0f)); // longer than 1: the controller normalises
}

TEST_F(JoystickTest, AFakeVectorIsSentAsItIsBesidesThePolledOne) {
    int moveNotices = 0;
    joystick->OnJoystickMoveEvent.Add([&] { ++moveNotices; });
    joystick->CallFakeJoystickVector(Vector3(3.0f, -2.0f, 7.0f));
    FreshFrame();
    joystick->CallFakeJoystickVector(Vector3(0.0f, 1.0f, 0.0f));
    // One notice for each fake vector and one for the frame's poll. FreshFrame clears the first
    // fake vector from moves, so only two entries remain there.
    EXPECT_EQ(moveNotices, 3);
    ASSERT_EQ(moves.size(), 2u); // the frame's poll, then the fake one
    ExpectVector(moves[0], Vector3(0.0f));
    ExpectVector(moves[1], Vector3(0.0f, 1.0f, 0.0f));
}

class CameraDragTest : public TouchHud {};

TEST_F(CameraDragTest, EveryDragNoticeSendsItsOwnDistanceInPixels) {
    const Vector2 at = Screen(300, 0);
    Down(at);
    FreshFrame();
    EXPECT_TRUE(turns.empty()); // a press sends nothing
    // Two moves queued within one frame are two notices, not one merged drag: 10 - 0 = 10, then 15
    // - 10 = 5.
    MoveTo(at + Vector2(10, 0));
    MoveTo(at + Vector2(15, 0));
    FreshFrame();
    ASSERT_EQ(turns.size(), 2u);
    ExpectVector(turns[0], Vector3(10, 0, 0));
    ExpectVector(turns[1], Vector3(5, 0, 0));
    MoveTo(at + Vector2(15, -8));
    FreshFrame();
    ASSERT_EQ(turns.size(), 1u);
    ExpectVector(turns[0], Vector3(0, -8, 0));
}

TEST_F(CameraDragTest, ASecondFingerMovesTheReferenceForBoth) {
    Down(Screen(200, 0), 1);
    MoveTo(Screen(210, 0), 1);
    Frame();
    // Both fingers share one last position, and this press overwrites it with (400, 100).
    Down(Screen(400, 100), 2);
    FreshFrame();
    EXPECT_TRUE(turns.empty());
    MoveTo(Screen(215, 0), 1); // measured from the second finger's press
    MoveTo(Screen(405, 100), 2);
    FreshFrame();
    ASSERT_EQ(turns.size(), 2u);
    // Each notice leaves its own position as the next reference. Finger 1 gives (215 - 400, 0 -
    // 100) = (-185, -100), then finger 2 gives (405 - 215, 100 - 0) = (190, 100).
    ExpectVector(turns[0], Vector3(215 - 400, -100, 0));
    ExpectVector(turns[1], Vector3(405 - 215, 100, 0));
}

TEST_F(CameraDragTest, LiftingTheFingerIsAnnouncedAndNothingIsSent) {
    const Vector2 at = Screen(300, 0);
    Down(at);
    MoveTo(at + Vector2(4, 4));
    Frame();
    turns.clear();
    Up(at + Vector2(4, 4));
    FreshFrame();
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(turns.empty());
    // A fresh press is its own reference again.
    Down(at);
    // Measured from the press this is (-3, 0); against the place where the last finger lifted it
    // would be (-7, -4).
    MoveTo(at + Vector2(-3, 0));
    FreshFrame();
    ASSERT_EQ(turns.size(), 1u);
    ExpectVector(turns[0], Vector3(-3, 0, 0));
}

class ScriptedWalkTest : public TouchHud {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the joystick that the walker is wired to
        // below.
        TouchHud::SetUp();
        auto& director = world.CreateObject("Director");
        walker = &director.AddComponent<WalkPlayerWhileEnable>();
        walker->walking = Vector3(0.0f, 1.0f, 0.0f);
        walker->createJoystick = *joystick;
    }
    // Owned by the world, and null until SetUp has run.
    WalkPlayerWhileEnable* walker = nullptr;
};

TEST_F(ScriptedWalkTest, WalkFeedsTheFixedVectorEveryFrameWhateverTheJoystickDoes) {
    walker->Walk();
    Down(Screen(-300, 0));
    MoveTo(Screen(-400, 0)); // hard left on the joystick
    for (int i = 0; i < 3; ++i) {
        FreshFrame();
        // Exactly one vector a frame: the scripted one takes the place of the polled one instead
        // of being added to it.
        ASSERT_EQ(moves.size(), 1u);
        ExpectVector(moves[0], Vector3(0.0f, 1.0f, 0.0f));
    }
    walker->StopWalk();
    FreshFrame();
    ASSERT_EQ(moves.size(), 1u);
    // The drag was tracked all through the walk, so the finger counts at once without a new touch:
    // -100 / 200 = -0.5.
    ExpectVector(moves[0], Vector3(-0.5f, 0.0f, 0.0f)); // the finger again
}

TEST_F(ScriptedWalkTest, DisablingItMidWalkSilencesTheJoystickUntilStopWalk) {
    walker->Walk();
    Frame();
    // The walker stops feeding vectors but leaves the joystick in its fake mode, so the poll stays
    // off too. StopWalk ends that mode even on a disabled walker.
    walker->SetEnabled(false);
    FreshFrame();
    EXPECT_TRUE(moves.empty());
    walker->StopWalk();
    FreshFrame();
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(ScriptedWalkTest, SceneWiringReachesWalkAndStopWalkByName) {
    const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find("WalkPlayerWhileEnable");
    ASSERT_NE(type, nullptr);
    // Scene events find these methods by their registered names, so renaming one breaks the wiring
    // without a compile error. The flag changes within the call, with no frame in between.
    type->FindMethod("Walk")->invoke(*walker, Engine::Argument::None());
    EXPECT_TRUE(joystick->useFakeJoystickVector);
    type->FindMethod("StopWalk")->invoke(*walker, Engine::Argument::None());
    EXPECT_FALSE(joystick->useFakeJoystickVector);
    EXPECT_FALSE(walker->isWalking);
}

} // namespace
} // namespace FirstPersonTest
