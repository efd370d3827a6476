// The player's body: walks it from the joystick, turns it and tilts the
// camera from drags, pulls it down while it moves, drives the walking
// animation, and gives up control on game over and during a focus turn.
#include "game/first_person/PlayerControll.h"

#include "engine/core/Reflect.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "game/first_person/CreateJoystick.h"
#include "game/first_person/PlayerConfiguration.h"
#include "game/first_person/PlayerUiManager.h"
#include "game/first_person/ScreenInputToVector.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/PreferencesManager.h"

#include <algorithm>
#include <cmath>


namespace Systems::FirstPerson::Scripts {

namespace {

const int32_t WalkingId = Engine::Animator::StringToHash("walking");

// Full deflection covers this many world units per second at a speed factor of 1.
constexpr float StrideRate = 1.95f;
// Taken off the movement's y before StrideRate: 5 x 1.95 = 9.75 units/s of sinking.
constexpr float DownwardPull = 5.0f;
// x of the camera's local rotation quaternion past which the tilt stops
// (about 53.5 degrees for a pure tilt).
constexpr float TiltLimit = 0.45f;

} // namespace

void PlayerControll::PlayerCanBeContolling(bool value) {
    m_playerCanBeContolling = value;
    PointerWasReleas();
}

void PlayerControll::FocusTarget(Engine::Ref<Engine::Transform> _target) { StartRoutine(FocusRoutine(_target)); }

void PlayerControll::OnCreated() {
    m_characterController = GetComponent<Engine::CharacterMover>();
    m_animator = GetComponent<Engine::Animator>();
}

void PlayerControll::OnEnabled() {
    m_subscriptions.Add(m_movementJoystick->OnVectorChanged, this, &PlayerControll::MovePlayer);
    m_subscriptions.Add(m_screenInputToVectorCamera->OnVectorChanged, this, &PlayerControll::CameraRotation);
    m_subscriptions.Add(m_screenInputToVectorCamera->PointerWasRelease, this, &PlayerControll::PointerWasReleas);
    m_subscriptions.Add(Ui::PlayerUiManager::OnPlayerRun, this, &PlayerControll::PlayerRun);
    m_subscriptions.Add(Ui::PlayerUiManager::OnPlayerWalk, this, &PlayerControll::PlayerWalk);
    SubscribeToGameManager();
}

void PlayerControll::SubscribeToGameManager() {
    auto* manager = Systems::GameManager::GameManager::Instance().TryGet();
    if (!manager) return; // a scene without a level flow (the character viewer, tests)
    m_subscriptions.Add(manager->OnContinue, this, &PlayerControll::ContinueGame);
    m_subscriptions.Add(manager->OnGameOver, this, &PlayerControll::GameOver);
}

void PlayerControll::ContinueGame() {
    m_playerCanBeContolling = true;
    PointerWasReleas();
}

void PlayerControll::GameOver() {
    m_playerCanBeContolling = false;
    PointerWasReleas();
}

void PlayerControll::MovePlayer(Engine::Vector3 _vector3) {
    if (!m_playerCanBeContolling) return;

    Engine::Vector3 m(_vector3.x, 0.0f, _vector3.y); // the player's local axes
    m_animator->SetBool(WalkingId, true);
    const PlayerConfiguration& configuration = *m_playerConfiguration;
    const float s = m_isRunning ? configuration.m_runSpeed : configuration.m_walkSpeed;

    // An idle joystick freezes the walking clip while "walking" stays on.
    const float length = Engine::Math::Length(m);
    m_animator->speed = std::fabs(std::clamp(length, 0.0f, 1.0f) * s);
    if (length >= 1.0f) m /= length; // a keyboard diagonal is no faster than straight on

    // Rotation and scale: a player scaled by 2 strides twice as far. The pull
    // is added afterwards, in world axes, and is not scaled.
    m = GetTransform().TransformVector(m);
    m *= s;
    m.y -= DownwardPull;
    m_targetMovementVector = m;
    m_characterController->Move(m * (Engine::Time::DeltaTime() * StrideRate));
}

void PlayerControll::CameraRotation(Engine::Vector3 _vector3) {
    if (!m_playerCanBeContolling) return;

    // Read on every drag: a change in the settings panel applies at once.
    const auto preferences = Preferences::PreferencesManager::Instance();
    const float sx = static_cast<float>(preferences->CameraSensibilityX());
    const float sy = static_cast<float>(preferences->CameraSensibilityY());
    const float dt = Engine::Time::DeltaTime();

    const float h = Engine::Math::Lerp(0.0f, _vector3.x * sx, dt); // degrees
    GetTransform().Rotate(Engine::Math::Up, h);

    // Dragging up gives a negative tilt, which raises the view. The limit is
    // tested before this tilt, so one drag may carry the view past it.
    float p = Engine::Math::Lerp(0.0f, -(_vector3.y * sy), dt); // degrees
    // q and -q are the same rotation, but only the one with w >= 0 gives x
    // the sign the limit expects (negative looking up). A tilt set from a
    // 0..360 angle (the focus turn, scene files) comes with w < 0: read raw,
    // the limit would turn round, letting the view flip over backwards and
    // holding it there.
    Engine::Quaternion local = m_camera->LocalRotation();
    if (local.w < 0.0f) local = -local;
    const float qx = local.x;
    if (qx < -TiltLimit) {
        if (p < 0.0f) p = 0.0f;
    } else if (qx > TiltLimit) {
        if (p > 0.0f) p = 0.0f;
    }
    m_camera->Rotate(Engine::Math::Right, p);
}

void PlayerControll::PointerWasReleas() {
    if (auto* animator = m_animator.TryGet()) animator->SetBool(WalkingId, false);
}

Engine::Routine PlayerControll::FocusRoutine(Engine::Ref<Engine::Transform> target) {
    m_playerCanBeContolling = false;
    PointerWasReleas();

    float t = 0.0f;
    Engine::Transform& body = GetTransform();
    const Engine::Quaternion goal =
        Engine::Math::LookRotation(target->Position() - body.Position(), Engine::Math::Up);
    const Engine::Quaternion cameraStart = m_camera->Rotation();
    const Engine::Quaternion bodyStart = body.Rotation();

    // The last pose is that of the last t not above 1: the turn may end just
    // short of facing the target.
    while (t <= 1.0f) {
        const Engine::Quaternion qc = Engine::Math::Lerp(cameraStart, goal, t);
        const Engine::Quaternion qb = Engine::Math::Lerp(bodyStart, goal, t);
        // Of the camera only the tilt is kept, of the body only the heading.
        m_camera->SetLocalEulerAngles(Engine::Vector3(Engine::Math::EulerAngles(qc).x, 0.0f, 0.0f));
        body.SetLocalEulerAngles(Engine::Vector3(0.0f, Engine::Math::EulerAngles(qb).y, 0.0f));
        t += Engine::Time::DeltaTime();
        co_await Engine::NextFrame();
    }
    co_await Engine::WaitSeconds(0.3f);
    // Also undoes a game over that came during the turn.
    m_playerCanBeContolling = true;
}

} // namespace Systems::FirstPerson::Scripts

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::PlayerControll) {
    using Systems::FirstPerson::Scripts::PlayerControll;
    type.Field("m_camera", &PlayerControll::m_camera);
    type.Field("m_playerConfiguration", &PlayerControll::m_playerConfiguration);
    type.Field("m_movementJoystick", &PlayerControll::m_movementJoystick);
    type.Field("m_screenInputToVectorCamera", &PlayerControll::m_screenInputToVectorCamera);
    type.Method("PlayerCanBeContolling", static_cast<void (PlayerControll::*)(bool)>(&PlayerControll::PlayerCanBeContolling));
    type.Method("FocusTarget", &PlayerControll::FocusTarget);
    type.State("m_playerCanBeContolling", &PlayerControll::m_playerCanBeContolling);
    type.Needs<Engine::CharacterMover>();
    type.Needs<Engine::Animator>();
    type.Required("m_camera");
    type.Required("m_playerConfiguration");
    type.State("TargetMovementVector", &Systems::FirstPerson::Scripts::PlayerControll::TargetMovementVector);
    type.State("IsRunning", &Systems::FirstPerson::Scripts::PlayerControll::IsRunning);
}
