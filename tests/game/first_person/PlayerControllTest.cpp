// The player controller on the real HUD, physics and animator: walking and
// sinking from the joystick, turning and tilting from drags, the control
// switch, run and walk, and the focus turn.
#include "tests/game/first_person/PlayerRig.h"

#include "engine/core/Reflect.h"
#include "game/first_person/CallFocusToTarget.h"
#include "game/first_person/FollowOnOneDirection.h"
#include "game/first_person/PlayerUiManager.h"

#include <glm/geometric.hpp>

#include <cmath>

using Engine::Vector2;
using Engine::Vector3;
using Systems::FirstPerson::Scripts::Ui::PlayerUiManager;
using UiTest::Screen;

namespace FirstPersonTest {
namespace {

class PlayerControllTest : public PlayerRig {
protected:
    // Puts a finger on the joystick and drags it by `pixels` (100 px is half
    // the background: a vector of 0.5).
    void DragJoystick(Vector2 pixels) {
        Down(Screen(-300, 0));
        MoveTo(Screen(-300, 0) + pixels);
        Frame();
    }
    // Horizontal distance covered over `frames` frames.
    Vector3 Travel(int frames) {
        const Vector3 from = Position();
        world.StepFrames(frames, kFrame);
        return Position() - from;
    }
    float CameraPitch() const { return camera->GetTransform().Forward().y; } // > 0 looks up
};

TEST_F(PlayerControllTest, AnIdleJoystickKeepsWalkingOnAtSpeedZeroAndSinksTheBodyOntoTheFloor) {
    player->GetTransform().SetPosition(StandingAt({0.0f, 2.0f, 0.0f}));
    const float before = Position().y;
    Frame();
    EXPECT_NEAR(before - Position().y, 9.75f * kFrame, 1e-4f);
    EXPECT_TRUE(Walking());
    EXPECT_EQ(animator->speed, 0.0f);
    world.StepSeconds(1.0f, kFrame);
    EXPECT_TRUE(mover->IsGrounded());
    const float standing = Position().y;
    EXPECT_NEAR(standing, 1.0f, mover->m_skinWidth + 1e-3f);
    world.StepFrames(10, kFrame);
    EXPECT_EQ(Position().y, standing); // stands still: no speed builds up
}

TEST_F(PlayerControllTest, HalfTheJoystickForwardsWalksAtHalfOfTheStrideRateTimesTheSpeedFactor) {
    struct Case {
        float walkSpeed, runSpeed;
        bool run;
    };
    for (const Case c : {Case{1, 1, false}, Case{1, 1, true}, Case{2, 1, false}, Case{1, 3, true}}) {
        SCOPED_TRACE(testing::Message() << c.walkSpeed << " " << c.runSpeed << " " << c.run);
        configuration->m_walkSpeed = c.walkSpeed;
        configuration->m_runSpeed = c.runSpeed;
        if (c.run) PlayerUiManager().ChangeRun();
        else PlayerUiManager().ChangeWalk();
        const float s = c.run ? c.runSpeed : c.walkSpeed;

        DragJoystick({0, 100});
        EXPECT_TRUE(Walking());
        EXPECT_NEAR(animator->speed, 0.5f * s, 1e-5f);
        const Vector3 moved = Travel(30);
        EXPECT_NEAR(moved.z, 0.5f * 1.95f * s, 1e-3f);
        EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-4f); // held up by the floor
        Up(Screen(-300, 100));
        Frame();
    }
}

TEST_F(PlayerControllTest, AFullDiagonalFromTheAxesIsNoFasterThanStraightOn) {
    configuration->m_walkSpeed = 2.0f;
    joystick->useAxis = true;
    Engine::Input::SetAxis("Horizontal", 1.0f);
    Engine::Input::SetAxis("Vertical", 1.0f);
    Frame();
    EXPECT_NEAR(animator->speed, 2.0f, 1e-5f);
    const Vector3 moved = Travel(30);
    EXPECT_NEAR(std::hypot(moved.x, moved.z), 1.95f * 2.0f, 1e-3f);
    EXPECT_NEAR(moved.x, moved.z, 1e-4f);
}

TEST_F(PlayerControllTest, TheStrideFollowsTheBodysTurnAndScaleButThePullDoesNot) {
    player->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f}); // facing +x
    player->GetTransform().SetLocalScale(Vector3(2.0f));
    world.StepSeconds(1.0f, kFrame); // the taller capsule settles
    DragJoystick({0, 100});
    EXPECT_NEAR(controll->TargetMovementVector().x, 1.0f, 1e-4f); // 0.5 forwards, scaled by 2
    EXPECT_NEAR(controll->TargetMovementVector().y, -5.0f, 1e-4f);
    EXPECT_NEAR(controll->TargetMovementVector().z, 0.0f, 1e-4f);
    const Vector3 moved = Travel(30);
    EXPECT_NEAR(moved.x, 2.0f * 0.5f * 1.95f, 1e-3f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
}

TEST_F(PlayerControllTest, DragsTurnTheBodyAndTiltTheCameraByTheStoredSensitivities) {
    const Vector2 at = Screen(300, 0);
    Down(at);
    MoveTo(at + Vector2(9, 0)); // 9 px x 20 x 1/30 s = 6 degrees
    Frame();
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 6.0f, 1e-3f);

    Engine::Prefs::SetInt("CameraSensY", 60); // read on every drag
    MoveTo(at + Vector2(9, 1)); // 1 px up x 60 / 30 = 2 degrees up
    Frame();
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 358.0f, 1e-3f);
    EXPECT_GT(CameraPitch(), 0.0f);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 6.0f, 1e-3f);
}

TEST_F(PlayerControllTest, TheTiltLimitIsTestedBeforeTheTiltSoOneDragMayPassIt) {
    struct Case {
        float startPitch; // local x Euler angle, degrees
        float dragUp;     // pixels; at sensitivity 20 and 1/30 s, 1.5 px is 1 degree
        float wantPitch;
    };
    const Case cases[] = {
        {-50.0f, 30.0f, -70.0f}, // inside the limit: the whole drag passes it
        {-70.0f, 15.0f, -70.0f}, // past it: no further up
        {-70.0f, -15.0f, -60.0f}, // but back down
        {50.0f, -30.0f, 70.0f},
        {70.0f, -15.0f, 70.0f},
        {70.0f, 15.0f, 60.0f},
        // The same tilts written as 0..360 angles, as the focus turn and
        // scene files leave them: the limit must not turn round with them.
        {310.0f, 30.0f, -70.0f},
        {290.0f, 15.0f, -70.0f},
        {290.0f, -15.0f, -60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startPitch << " " << c.dragUp);
        camera->GetTransform().SetLocalEulerAngles({c.startPitch, 0.0f, 0.0f});
        const Vector2 at = Screen(300, 0);
        Down(at);
        MoveTo(at + Vector2(0, c.dragUp));
        Frame();
        float pitch = camera->GetTransform().LocalEulerAngles().x;
        if (pitch > 180.0f) pitch -= 360.0f;
        EXPECT_NEAR(pitch, c.wantPitch, 1e-2f);
        Up(at + Vector2(0, c.dragUp));
        Frame();
    }
}

TEST_F(PlayerControllTest, LiftingTheCameraFingerDropsWalkingUntilTheNextMovementStep) {
    joystick->useFakeJoystickVector = true; // no vector this frame
    Frame();
    ASSERT_TRUE(Walking());
    Down(Screen(300, 0));
    MoveTo(Screen(310, 0));
    Up(Screen(310, 0));
    Frame();
    EXPECT_FALSE(Walking());
    joystick->CallFakeJoystickVector(Vector3(0.0f));
    EXPECT_TRUE(Walking());
}

TEST_F(PlayerControllTest, WithoutControlTheBodyNeitherMovesNorSinksNorTurns) {
    Engine::LogCapture log;
    player->GetTransform().SetPosition(StandingAt({0.0f, 2.0f, 0.0f}));
    controll->PlayerCanBeContolling(false);
    EXPECT_FALSE(Walking());
    DragJoystick({0, 100});
    Down(Screen(300, 0), 3);
    MoveTo(Screen(330, 30), 3);
    const Vector3 moved = Travel(30);
    EXPECT_EQ(moved, Vector3(0.0f));
    EXPECT_EQ(player->GetTransform().EulerAngles().y, 0.0f);
    EXPECT_EQ(camera->GetTransform().LocalEulerAngles().x, 0.0f);
    EXPECT_FALSE(Walking());

    // Writing true gives control back and also releases the walking flag;
    // the next movement step walks again.
    animator->SetBool("walking", true);
    controll->PlayerCanBeContolling(true);
    EXPECT_FALSE(Walking());
    EXPECT_GT(Travel(1).z, 0.0f);
    EXPECT_TRUE(Walking());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(PlayerControllTest, ReleasingTheWalkingFlagWithoutAnAnimatorDoesNothing) {
    Engine::LogCapture log;
    joystick->useFakeJoystickVector = true; // no movement steps, which do need the animator
    world.Destroy(*animator);
    Frame();
    controll->PlayerCanBeContolling(false);
    Down(Screen(300, 0));
    Up(Screen(300, 0));
    Frame();
    controll->PlayerCanBeContolling(true);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(PlayerControllTest, SceneWiringWritesTheControlSwitchByName) {
    const Engine::TypeInfo* type = controll->Type();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "Systems::FirstPerson::Scripts::PlayerControll");
    const Engine::MethodInfo* write = type->FindMethod("PlayerCanBeContolling");
    ASSERT_NE(write, nullptr);
    ASSERT_EQ(write->arg, Engine::ArgKind::Bool);
    write->invoke(*controll, Engine::Argument::Bool(false));
    EXPECT_FALSE(controll->PlayerCanBeContolling());
    ASSERT_NE(type->FindMethod("FocusTarget"), nullptr);
    EXPECT_EQ(type->FindMethod("FocusTarget")->arg, Engine::ArgKind::Reference);
}

TEST_F(PlayerControllTest, DisablingLeavesEveryInputAndKeepsTheSwitch) {
    Engine::LogCapture log;
    const size_t moveSubscribers = joystick->OnVectorChanged.Count();
    const size_t runSubscribers = PlayerUiManager::OnPlayerRun.Count();
    controll->PlayerCanBeContolling(false);
    controll->SetEnabled(false);
    EXPECT_EQ(joystick->OnVectorChanged.Count(), moveSubscribers - 1);
    EXPECT_EQ(drag->OnVectorChanged.Count(), 1u); // the fixture's recorder only
    EXPECT_EQ(PlayerUiManager::OnPlayerRun.Count(), runSubscribers - 1);
    controll->SetEnabled(true);
    EXPECT_FALSE(controll->PlayerCanBeContolling());

    // The HUD gone first (as a scene unload may do it): leaving it is quiet.
    world.Destroy(*joystickArea);
    world.Destroy(*cameraArea);
    Frame();
    controll->SetEnabled(false);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(PlayerUiManager::OnPlayerRun.Count(), runSubscribers - 1);
}

class FocusTest : public PlayerControllTest {
protected:
    void SetUp() override {
        PlayerControllTest::SetUp();
        target = &world.CreateObject("Altar");
        target->GetTransform().SetPosition({10.0f, 1.0f + 10.0f, 0.0f}); // right, 45 degrees up
        auto& caller = world.CreateObject("FocusCaller");
        caller.SetActive(false);
        focus = &caller.AddComponent<Systems::FocusTarget::CallFocusToTarget>();
        SetField(*focus, "m_transformToTarget", &target->GetTransform());
        caller.SetActive(true); // finds the player's controller
    }
    // Frames until control comes back.
    int FramesUntilControl() {
        int frames = 0;
        while (!controll->PlayerCanBeContolling() && frames < 200) {
            Frame();
            ++frames;
        }
        return frames;
    }
    Engine::SceneObject* target = nullptr;
    Systems::FocusTarget::CallFocusToTarget* focus = nullptr;
};

TEST_F(FocusTest, TurnsTowardsTheTargetIgnoringInputAndGivesControlBackAfterAbout1Point3Seconds) {
    focus->Type()->FindMethod("FocusCamera")->invoke(*focus, Engine::Argument::None());
    EXPECT_FALSE(controll->PlayerCanBeContolling());
    EXPECT_FALSE(Walking());

    DragJoystick({0, 100}); // ignored
    Down(Screen(300, 0), 3);
    MoveTo(Screen(200, -50), 3); // ignored
    const Vector3 start = Position();
    const int frames = FramesUntilControl() + 1; // the drag frame counts
    const float seconds = static_cast<float>(frames) * kFrame;
    EXPECT_GE(seconds, 1.3f - 1e-3f);
    EXPECT_LE(seconds, 1.3f + 2.0f * kFrame);
    EXPECT_NEAR(Position().x, start.x, 1e-4f);
    EXPECT_NEAR(Position().z, start.z, 1e-4f);

    // Facing the target and tilted up by about 45, short of it by the last
    // frame's step at most (the turn stops at the last t not above 1).
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.0f, 5.0f);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 360.0f - 45.0f, 5.0f);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().y, 0.0f, 1e-3f);

    // Input works again: the joystick finger, still down, walks the player.
    Frame();
    EXPECT_GT(glm::length(Position() - start), 0.01f);
}

TEST_F(FocusTest, AGameOverDuringTheTurnIsUndoneWhenItEnds) {
    controll->FocusTarget(target->GetTransform());
    world.StepSeconds(0.5f, kFrame);
    controll->PlayerCanBeContolling(false); // as the game manager's game over does
    EXPECT_LT(FramesUntilControl(), 200);
    EXPECT_TRUE(controll->PlayerCanBeContolling());
}

// A second turn started half-way does not hold control back: the first turn
// to end hands it over, while the second keeps turning until its own end.
TEST_F(FocusTest, TwoTurnsRunSideBySideAndTheFirstToEndGivesControlBack) {
    controll->FocusTarget(target->GetTransform());
    world.StepFrames(15, kFrame); // 0.5 s
    controll->FocusTarget(target->GetTransform());
    EXPECT_EQ(controll->RunningRoutines(), 2);
    const float seconds = 0.5f + static_cast<float>(FramesUntilControl()) * kFrame;
    EXPECT_NEAR(seconds, 1.3f, 2.0f * kFrame);
    EXPECT_EQ(controll->RunningRoutines(), 1);
    world.StepSeconds(1.0f, kFrame);
    EXPECT_EQ(controll->RunningRoutines(), 0);
    EXPECT_TRUE(controll->PlayerCanBeContolling());
}

TEST(FollowOnOneDirection, FollowsTheTargetOnlyAlongTheChosenAxes) {
    Engine::World world;
    auto& target = world.CreateObject("Player");
    auto& follower = world.CreateObject("Lamp");
    follower.SetActive(false);
    follower.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    auto& follow = follower.AddComponent<Systems::Follow::FollowOnOneDirection>();
    const Engine::TypeInfo& type = *follow.Type();
    *static_cast<bool*>(type.FindField("m_xFollow")->address(follow)) = true;
    *static_cast<bool*>(type.FindField("m_zFollow")->address(follow)) = true;
    ASSERT_TRUE(type.FindField("m_targetTransform")->type->setRef(type.FindField("m_targetTransform")->address(follow),
                                                                  &target.GetTransform()));
    follower.SetActive(true);
    world.Step(kFrame);
    target.GetTransform().SetPosition({10.0f, 20.0f, -5.0f});
    world.Step(kFrame);
    EXPECT_EQ(follower.GetTransform().Position(), Vector3(11.0f, 2.0f, -2.0f));
}

} // namespace
} // namespace FirstPersonTest
