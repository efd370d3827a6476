// The player's body: walks it from the joystick, turns it and tilts the
// camera from drags, pulls it down while it moves, drives the walking
// animation, and gives up control on game over and during a focus turn.
//
// Frame by frame: the joystick area sends one vector per frame (OnFrame), so
// the movement step runs once a frame while control is on; camera drags
// arrive in the pointer step, before it. The focus routine runs in the
// routine step and rewrites the rotations that frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Subscriptions.h"
#include "engine/math/Math.h"

namespace Engine {
class Animator;
class CharacterMover;
} // namespace Engine

namespace Systems::Joystick {
class CreateJoystick;
}

namespace Systems::GameManager {
class GameManager;
}

namespace Systems::FirstPerson::Scripts {

class PlayerConfiguration;
class ScreenInputToVector;

class PlayerControll : public Engine::Component {
    NODRETH_REFLECTED
public:
    // The control switch. Writing it, whichever the value, also releases the
    // walking flag.
    bool PlayerCanBeContolling() const { return m_playerCanBeContolling; }
    void PlayerCanBeContolling(bool value);

    // Turns body and camera towards `_target` over about a second, with the
    // player's input ignored until 0.3 s after the turn.
    void FocusTarget(Engine::Ref<Engine::Transform> _target);

    // The last movement, world units per second, downward pull included.
    Engine::Vector3 TargetMovementVector() const { return m_targetMovementVector; }
    bool IsRunning() const { return m_isRunning; }

    void OnCreated() override;
    void OnEnabled() override;

private:
    void MovePlayer(Engine::Vector3 _vector3);
    void CameraRotation(Engine::Vector3 _vector3);
    void PointerWasReleas();
    void PlayerRun() { m_isRunning = true; }
    void PlayerWalk() { m_isRunning = false; }
    void ContinueGame();
    void GameOver();
    // The level's game manager as Instance() names it when enabled; a scene
    // without one leaves game over and continue unheard.
    void SubscribeToGameManager();
    Engine::Routine FocusRoutine(Engine::Ref<Engine::Transform> target);

    // ---- Designer fields ------------------------------------------------
    Engine::Ref<Engine::Transform> m_camera; // under the player's object; receives the tilt
    Engine::Ref<PlayerConfiguration> m_playerConfiguration;
    Engine::Ref<Systems::Joystick::CreateJoystick> m_movementJoystick;
    Engine::Ref<ScreenInputToVector> m_screenInputToVectorCamera;

    // ---- Taken at creation -------------------------------------------------
    Engine::Ref<Engine::CharacterMover> m_characterController;
    Engine::Ref<Engine::Animator> m_animator;

    // ---- State -----------------------------------------------------------------
    Engine::Vector3 m_targetMovementVector{0.0f}; // world units per second
    bool m_isRunning = false;
    bool m_playerCanBeContolling = true;
    // Left on disable, every source even when another has gone with its
    // scene already, so that no subscription outlives a disable.
    Engine::Subscriptions m_subscriptions{this};
};

} // namespace Systems::FirstPerson::Scripts
