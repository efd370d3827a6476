// The touch HUD and the player as a scene file holds them: every field and
// call wired by name, then a drag on the joystick and a wired focus turn.
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "game/first_person/CallFocusToTarget.h"
#include "game/first_person/PlayerControll.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Plays one test on a whole scene read from JSON instead of built in code. The fixture lays out a
// small asset tree in a temporary folder, points the asset root at it and stores known
// preferences. The test loads the scene by name and feeds in raw pointer samples, so input has to
// pass through the HUD areas and the controller before it shows in a transform. One world runs
// throughout, so each step starts from the pose the last one left. References in the scene are
// slash-separated paths from a root object, so renaming an object means changing each path through
// it.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "Floor", "transform": {"position": [0, -0.5, 0]},
      "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [100, 1, 100]}}] },
    { "name": "Altar", "transform": {"position": [-10, 1, 0]} },
    { "name": "Player", "tag": "Player", "transform": {"position": [0, 1.0, 0]},
      "components": [
        {"type": "Engine::CharacterMover"},
        {"type": "Engine::Animator", "fields": {"controller": "animation/player.json"}},
        {"type": "PlayerControll", "fields": {
          "m_camera": "Player/Camera",
          "m_playerConfiguration": "Configuration/PlayerPlayer.json",
          "m_movementJoystick": "Hud/JoystickArea",
          "m_screenInputToVectorCamera": "Hud/CameraArea"}}],
      "children": [{"name": "Camera", "transform": {"position": [0, 0.7, 0]}}] },
    { "name": "Hud",
      "components": [{"type": "Engine::Canvas"}, {"type": "Engine::RectTransform"}],
      "children": [
        { "name": "JoystickArea",
          "components": [
            {"type": "Engine::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}},
            {"type": "Engine::Image"},
            {"type": "CreateJoystick", "fields": {"Joystick": "Hud/JoystickArea/Joystick",
                                                  "m_virtualJoystick": "Hud/JoystickArea/Joystick/Background"}}],
          "children": [{ "name": "Joystick",
            "components": [{"type": "Engine::RectTransform", "fields": {"sizeDelta": [0, 0]}}],
            "children": [{ "name": "Background",
              "components": [
                {"type": "Engine::RectTransform", "fields": {"sizeDelta": [200, 200]}},
                {"type": "Engine::Image", "fields": {"raycastTarget": false}},
                {"type": "VirtualJoystick", "fields": {"radiusFactor": 2}}],
              "children": [{ "name": "Knob", "components": [
                {"type": "Engine::RectTransform", "fields": {"sizeDelta": [60, 60]}},
                {"type": "Engine::Image", "fields": {"raycastTarget": false}}]}] }] }] },
        { "name": "CameraArea",
          "components": [
            {"type": "Engine::RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Engine::Image"},
            {"type": "ScreenInputToVector"}] },
        { "name": "Run", "components": [{"type": "PlayerUiManager"}] }] },
    { "name": "Settings",
      "components": [{"type": "Preferences::PreferencesManager", "fields": {
        "m_configurationPanel": "Settings/Panel",
        "m_cameraSensXSlider": "Settings/Panel/SensX", "m_cameraSensYSlider": "Settings/Panel/SensY",
        "m_breathingToggle": "Settings/Panel/Breathing"}}],
      "children": [{ "name": "Panel", "active": false, "children": [
        {"name": "SensX", "components": [{"type": "Engine::Slider", "fields": {"minValue": 1, "maxValue": 100}}]},
        {"name": "SensY", "components": [{"type": "Engine::Slider", "fields": {"minValue": 1, "maxValue": 100}}]},
        {"name": "Breathing", "components": [{"type": "Engine::Toggle"}]}] }] },
    { "name": "Director",
      "components": [
        {"type": "WalkPlayerWhileEnable", "fields": {"walking": [0, 1, 0], "createJoystick": "Hud/JoystickArea"}},
        {"type": "CallFocusToTarget", "fields": {"m_transformToTarget": "Altar"}},
        {"type": "FollowOnOneDirection", "fields": {"m_xFollow": true, "m_targetTransform": "Player"}}] }
  ]
})";

// Its condition gives no mode, and no transition leads back to Idle, so an animator that has
// reached Walk stays there.
constexpr const char* kController = R"({
  "type": "Engine::AnimatorController",
  "parameters": [{"name": "walking", "type": "Bool"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1, "loop": true}],
  "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking"}]}]
})";

class PlayerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // An ofstream does not create missing folders, and its failed open throws nothing, so the
        // folders are made first.
        fs::create_directories(folder.File("scenes"));
        fs::create_directories(folder.File("animation"));
        fs::create_directories(folder.File("Configuration"));
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the scene is loaded.
        std::ofstream(folder.File("scenes/Controls.json")) << kScene;
        std::ofstream(folder.File("animation/player.json")) << kController;
        // The project's own configuration drives the player here, so a change to that asset can
        // shift the distance the test expects. A missing source file throws and fails the test in
        // SetUp.
        fs::copy_file(std::string(NODRETH_SOURCE_DIR) + "/assets/Configuration/PlayerPlayer.json",
                      folder.File("Configuration/PlayerPlayer.json"));
        // The scene's relative paths, such as animation/player.json, are looked up from this root,
        // so it is set before the load.
        Engine::Assets::SetRoot(folder.Path());
        // The two values differ so that a mix-up of the axes shows: a 9 px drag turns 9 x 30 / 30
        // = 9 degrees with the x value, but would turn 6 with the y value. Both lie within the
        // sliders' 1 to 100.
        Engine::Prefs::Load({{"CameraSensX", 30}, {"CameraSensY", 20}});
    }
    // Members are destroyed in reverse order, so the world goes first and the folder its assets
    // came from outlives it.
    Testing::TempFolder folder;
    Engine::World world;
};

TEST_F(PlayerSceneTest, AWiredSceneWalksThePlayerFromTheJoystickAndTurnsItOnAWiredCall) {
    // Starts before the load, so the counts at the end cover loading and wiring as well as play.
    Engine::LogCapture log;
    // Fatal on failure, because the next lines dereference the player without a check.
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Controls"));
    world.StepFrames(5, 1.0f / 30.0f);
    Engine::SceneObject& player = *world.FindWithTag("Player");
    // Taken after five frames, so settling after the load does not count as walking.
    const Engine::Vector3 start = player.GetTransform().Position();

    // This pointer is never lifted, so the stick stays held for the rest of the test. The camera
    // drag below uses pointer 1 to be a second finger.
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Down, 0, {340, 360}});
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Move, 0, {340, 460}}); // half forwards
    world.StepFrames(30, 1.0f / 30.0f);
    // Both samples are queued before the first step, so the stick is deflected for all 30 frames,
    // one second in total: 0.5 x 1.95 = 0.975. A single lost frame would cost 0.0325, far beyond
    // the tolerance.
    EXPECT_NEAR(player.GetTransform().Position().z - start.z, 0.5f * 1.95f, 1e-3f);
    // The follower keeps its offset on x only.
    EXPECT_EQ(world.FindByName("Director")->GetTransform().Position().x, player.GetTransform().Position().x);

    // A drag on the camera area turns the body by the stored sensitivity:
    // 9 px x 30 x 1/30 s = 9 degrees.
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Down, 1, {900, 360}});
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Move, 1, {909, 360}});
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Up, 1, {909, 360}});
    // Press, move and release all fall within this one step, so the 9 px are applied once, with a
    // frame time of 1/30 s.
    world.Step(1.0f / 30.0f);
    EXPECT_NEAR(player.GetTransform().EulerAngles().y, 9.0f, 1e-3f);

    // A wired call turns the player to the altar on its left.
    auto focus = world.FindByName("Director")->FindComponent<Systems::FocusTarget::CallFocusToTarget>();
    // Looks the method up by name in the type registry, so the test also fails if FocusCamera is
    // no longer registered under that name.
    focus->Type()->FindMethod("FocusCamera")->invoke(*focus, Engine::Argument::None());
    // The turn runs over several frames; by the end of these 1.5 seconds it must be over and
    // control handed back, which the next check confirms.
    world.StepSeconds(1.5f, 1.0f / 30.0f);
    auto controll = player.FindComponent<Systems::FirstPerson::Scripts::PlayerControll>();
    EXPECT_TRUE(controll->PlayerCanBeContolling());
    // Yaw grows to the right, so facing left along -x, towards the altar at x = -10, reads as 270
    // and not as -90.
    EXPECT_NEAR(player.GetTransform().EulerAngles().y, 270.0f, 5.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

} // namespace
