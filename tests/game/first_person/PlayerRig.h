// The player as a level has it, on the touch HUD: a floor whose top is at
// y = 0, the player's capsule standing on it (tag "Player", character mover,
// animator with the bool "walking", camera child) and the controller wired
// to the joystick and camera drag areas.
#pragma once

#include "tests/game/first_person/TouchHud.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/first_person/PlayerConfiguration.h"
#include "game/first_person/PlayerControll.h"
#include "game/game_flow/PreferencesManager.h"

#include <nlohmann/json.hpp>

#include <memory>


namespace FirstPersonTest {

// Puts a playable first-person setup around the touch HUD: a settings panel, a floor and a player
// share one world. A test pushes touches, the inherited joystick and drag area turn them into
// vectors for the controller, and the result is read back through Position and Walking. The panel
// and the player are built inactive and switched on once their references are set, so the order of
// steps in SetUp matters.
constexpr float kFrame = 1.0f / 30.0f;

class PlayerRig : public TouchHud {
protected:
    // A subclass that overrides this calls it before its own steps, since the pointers below are
    // null until it has run.
    void SetUp() override {
        // Creates joystick and drag, which are handed to the controller further down.
        TouchHud::SetUp();
        Engine::Prefs::Load({{"CameraSensX", 20}, {"CameraSensY", 20}, {"PlayerBreathings", 1}});
        // The settings panel the controller's sensitivities come through.
        auto& settings = world.CreateObject("Settings");
        settings.SetActive(false);
        auto& preferences = settings.AddComponent<Preferences::PreferencesManager>();
        preferences.m_configurationPanel = settings;
        preferences.m_cameraSensXSlider = world.CreateObject("SensX", &settings.GetTransform()).AddComponent<Engine::Slider>();
        preferences.m_cameraSensYSlider = world.CreateObject("SensY", &settings.GetTransform()).AddComponent<Engine::Slider>();
        preferences.m_breathingToggle = world.CreateObject("Breathing", &settings.GetTransform()).AddComponent<Engine::Toggle>();
        settings.SetActive(true);

        auto& floor = world.CreateObject("Floor");
        // The box is 1 high around its centre, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0.
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        auto& box = floor.AddComponent<Engine::BoxCollider>();
        box.m_size = {200.0f, 1.0f, 200.0f};
        // The floor is already active when its collider is added, so the new size is followed by a
        // refresh.
        box.Refresh();

        configuration = std::make_shared<Systems::FirstPerson::Scripts::PlayerConfiguration>();
        controller = std::make_shared<Engine::AnimatorController>();
        std::string error;
        // A fatal failure here leaves SetUp, and the test body is then skipped, so no test runs
        // with the player pointers still null.
        ASSERT_TRUE(controller->Read(nlohmann::json::parse(R"({
            "parameters": [{"name": "walking", "type": "Bool"}],
            "defaultState": "Idle",
            "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1, "loop": true}],
            "transitions": [
                {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking", "mode": "If"}]},
                {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walking", "mode": "IfNot"}]}
            ]})"),
                                     error))
            << error;

        player = &world.CreateObject("Player");
        player->SetActive(false);
        player->SetTag("Player");
        // Feet at y = 0 give a centre at y = 1.
        player->GetTransform().SetPosition(StandingAt({0.0f, 0.0f, 0.0f}));
        mover = &player->AddComponent<Engine::CharacterMover>();
        animator = &player->AddComponent<Engine::Animator>();
        animator->controller = *controller;
        camera = &world.CreateObject("Camera", &player->GetTransform());
        camera->GetTransform().SetLocalPosition({0.0f, 0.7f, 0.0f});
        controll = &player->AddComponent<Systems::FirstPerson::Scripts::PlayerControll>();
        SetField(*controll, "m_camera", &camera->GetTransform());
        // The controller gets a plain pointer; the fixture's shared_ptr keeps the configuration
        // alive.
        SetField(*controll, "m_playerConfiguration", configuration.get());
        SetField(*controll, "m_movementJoystick", joystick);
        SetField(*controll, "m_screenInputToVectorCamera", drag);
        player->SetActive(true);
        world.StepFrames(10, kFrame); // settles onto the floor
    }

    // Where the capsule's centre is when its feet are at `feet` (mover height 2).
    static Engine::Vector3 StandingAt(Engine::Vector3 feet) { return feet + Engine::Vector3(0.0f, 1.0f, 0.0f); }

    Engine::Vector3 Position() const { return player->GetTransform().Position(); }
    // Reads the parameter and not the current state, so it can differ from the state while a
    // transition is still due.
    bool Walking() { return animator->GetBool("walking"); }

    std::shared_ptr<Systems::FirstPerson::Scripts::PlayerConfiguration> configuration;
    std::shared_ptr<Engine::AnimatorController> controller;
    // The world owns the objects and components behind these pointers.
    Engine::SceneObject* player = nullptr;
    Engine::SceneObject* camera = nullptr;
    Engine::CharacterMover* mover = nullptr;
    Engine::Animator* animator = nullptr;
    Systems::FirstPerson::Scripts::PlayerControll* controll = nullptr;
};

} // namespace FirstPersonTest
