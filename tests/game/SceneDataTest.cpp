// The player's services as level designers place them: every type, field
// and called method below comes from scene and asset files.
#include "game/first_person/PlayerHealth.h"
#include "game/game_flow/PreferencesManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/ClipCollection.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scenario/Validate.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/scene/SceneTestTypes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using nlohmann::json;

// Writes clips, texts and a whole scene into an asset folder, validates the scene, loads it and
// steps one frame, then fires the trap's onClick by hand. That one event calls methods on four
// different objects, so the checks after it cover references by path, methods by name and
// arguments from the file together.
TEST(SceneData, ServicesLoadWireAndPlayFromFiles) {
    SceneTests::AssetFolder folder;
    std::string error;
    std::filesystem::create_directories(folder.Path() / "audio");
    // At 8000 samples a second, 800 samples last a tenth of a second. No frame passes between the
    // click and the IsPlaying check, so that is long enough.
    for (const char* name : {"knock_a", "knock_b"})
        ASSERT_TRUE(Engine::AudioClip::WriteWav((folder.Path() / "audio" / (std::string(name) + ".wav")).string(), 8000, 1,
                                                16, std::vector<float>(800, 0.2f), error))
            << error;
    folder.Write("audio/Knocks.json", R"({"type": "ClipCollection", "fields": {"m_clipCollection": ["audio/knock_a.wav", "audio/knock_b.wav"]}})");
    folder.Write("texts/Play.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Play", "m_textSp": "Jugar"}})");
    // nlohmann turns a brace list into an object when every element is a pair starting with a
    // string, and into an array otherwise. So the two paths in m_audioSources stay an array, while
    // a components list needs its extra braces to hold one object.
    const json objects = {
        {{"name", "Player"},
         {"tag", "Player"},
         {"components", {{{"type", "PlayerHealth"}, {"fields", {{"m_startingHealth", 60}}}}}}},
        {{"name", "Language"},
         {"components", {{{"type", "LanguageManager"}, {"fields", {{"m_autodetecLanguage", true}}}}}}},
        {{"name", "Sounds"},
         {"components", {{{"type", "AudioManager"}, {"fields", {{"m_audioSources", {"Sounds/A", "Sounds/B"}}}}}}},
         {"children",
          {{{"name", "A"}, {"components", {{{"type", "AudioSource"}}}}}, {{"name", "B"}, {"components", {{{"type", "AudioSource"}}}}}}}},
        {{"name", "Hud"},
         {"children",
          {{{"name", "Bar"},
            {"components",
             {{{"type", "Slider"}},
              {{"type", "PlayerhealthBar"}, {"fields", {{"m_slider", "Hud/Bar"}}}}}}},
           {{"name", "Title"},
            {"components", {{{"type", "Text"}}, {{"type", "TexboxUpdate"}, {"fields", {{"m_languageText", "texts/Play.json"}}}}}}},
           {{"name", "Settings"},
            {"active", false},
            {"children",
             {{{"name", "SensX"}, {"components", {{{"type", "Slider"}}}}},
              {{"name", "SensY"}, {"components", {{{"type", "Slider"}}}}},
              {{"name", "Breathing"}, {"components", {{{"type", "Toggle"}}}}}}}},
           {{"name", "Prefs"},
            {"components",
             {{{"type", "PreferencesManager"},
               {"fields",
                {{"m_configurationPanel", "Hud/Settings"},
                 {"m_cameraSensXSlider", "Hud/Settings/SensX"},
                 {"m_cameraSensYSlider", "Hud/Settings/SensY"},
                 {"m_breathingToggle", "Hud/Settings/Breathing"}}}}}}},
           {{"name", "Trap"},
            {"components",
             {{{"type", "Engine::Button"},
               {"fields",
                {{"onClick",
                  {{{"object", "Player"}, {"type", "PlayerHealth"}, {"method", "TakeDamage"}, {"argument", 25}},
                   {{"object", "Hud/Bar"}, {"type", "PlayerhealthBar"}, {"method", "UpdateHealth"}},
                   {{"object", "Sounds"}, {"type", "AudioManager"}, {"method", "PlaySimpleClip"}, {"argument", "audio/knock_a.wav"}},
                   {{"object", "Hud/Prefs"}, {"type", "PreferencesManager"}, {"method", "OpenConfiguration"}}}}}}}}}}}}},
    };
    folder.Write("scenes/Services.json", json{{"objects", objects}}.dump());

    // Each finding of the validator becomes a failure of its own, and the test still goes on to
    // load the scene.
    for (const auto& e : Engine::ValidateFile((folder.Path() / "scenes" / "Services.json").string()))
        ADD_FAILURE() << e.Format();

    // Set before the scene loads, because LanguageManager is told to detect the language; the
    // regional es_MX has to count as Spanish for the title to read Jugar.
    Engine::Platform::SetSystemLanguage("es_MX");
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Services"));
    world.Step(1.0f / 30.0f);

    auto bar = world.FindByName("Bar")->FindComponent<Engine::Slider>();
    EXPECT_EQ(world.FindByName("Title")->FindComponent<Engine::Text>()->GetText(), "Jugar");
    // The test sets no sensitivity itself, so 20 is the default. One value is read from the
    // preferences, the other through the manager's instance.
    EXPECT_EQ(Engine::Prefs::GetInt("CameraSensX"), 20);
    EXPECT_EQ(Preferences::PreferencesManager::Instance()->CameraSensibilityY(), 20);

    auto trap = world.FindByName("Trap");
    // Trap holds a single component, so index 0 is the button. The field's address is cast without
    // a check below, which is right only while onClick is a SceneEvent.
    const auto* onClick = trap->Components()[0]->Type()->FindField("onClick");
    ASSERT_NE(onClick, nullptr);
    static_cast<Engine::SceneEvent*>(onClick->address(*trap->Components()[0]))->Invoke();
    // 60 at the start less the 25 given as the call's argument.
    EXPECT_EQ(world.FindWithTag("Player")->FindComponent<Systems::FirstPerson::Scripts::PlayerHealth>()->CurrentHealth(), 35.0f);
    EXPECT_EQ(bar->Value(), 1.0f); // the slider's own range, 0..1, holds the bar
    EXPECT_TRUE(world.FindByName("Sounds")->GetTransform().Find("A")->Object().FindComponent<Engine::AudioSource>()->IsPlaying());
    // Settings is inactive in the scene file, so finding it active shows that the fourth call,
    // OpenConfiguration, ran.
    EXPECT_TRUE(world.FindByName("Settings")->ActiveSelf());
}

} // namespace
