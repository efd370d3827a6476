// A session puts back every process-wide setting a run changed, and a new
// assets folder forgets what was read from the old one.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Random.h"
#include "engine/core/Session.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Assets.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each row runs in a session of its own, and the settings are compared as the text lines that
// Describe returns.
TEST(Session, PutsBackEverySettingChangedInsideIt) {
    Testing::TempFolder folder;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The two headless rows flip the current value, so they make a change whatever the run started
    // with. The rows with fixed values need ones that differ from the settings in force before
    // them.
    const std::vector<Case> cases = {
        {"assets folder", [&] { Engine::Assets::SetRoot(folder.Path()); }},
        {"preference store", [&] {
             // The folder goes first, so that the value is set with the temporary folder already
             // in place.
             Engine::Prefs::SetFolder(folder.Path());
             Engine::Prefs::SetInt("Volume", 3);
         }},
        {"headless", [] { Engine::Platform::SetHeadless(!Engine::Platform::IsHeadless()); }},
        {"sound device", [] { Engine::Audio::SetHeadless(!Engine::Audio::IsHeadless()); }},
        {"language", [] { Engine::Platform::SetSystemLanguage("ca"); }},
        {"seed", [] { Engine::Random::Seed(99); }},
        {"forced draws", [] { Engine::Random::ForceNext({1, 2}); }},
        {"data folder", [&] { Engine::SetDataFolder(folder.Path()); }},
        {"screen", [] { Engine::Input::SetScreenSize({300.0f, 900.0f}); }},
        {"trace", [] { Engine::Trace::SetSink([](const nlohmann::json&) {}); }},
    };
    for (const Case& c : cases) {
        // Taken before the session opens and anew for each row, as the state to return to.
        const std::vector<std::string> before = Engine::Session::Describe();
        {
            // Must exist before the change is made; leaving this block destroys it, and that is
            // what restores the settings.
            Engine::Session session;
            c.change();
            // Without this check a setting that Describe leaves out would pass the comparison
            // below without proving anything.
            EXPECT_NE(Engine::Session::Describe(), before) << c.what << ": the change shows";
        }
        EXPECT_EQ(Engine::Session::Describe(), before) << c.what;
    }
}

TEST(Session, ANewAssetsFolderForgetsWhatTheOldOneHeld) {
    Testing::TempFolder a, b;
    // Both folders get the same subfolder, so they differ only in the JSON file written to the
    // first.
    for (Testing::TempFolder* f : {&a, &b}) std::filesystem::create_directories(f->File("notes"));
    std::ofstream(a.File("notes/Sound.json"))
        << R"({"type": "Engine::AnimatorController", "defaultState": "Idle", "states": [{"name": "Idle", "length": 1}]})";
    Engine::Assets::SetRoot(a.Path());
    std::string error;
    ASSERT_TRUE(Engine::Assets::Load("notes/Sound.json", typeid(Engine::Asset), error)) << error;
    EXPECT_TRUE(Engine::Assets::IsCached("notes/Sound.json"));
    // The same relative path is asked for again, so an entry kept from the first folder would show
    // up in the checks below.
    Engine::Assets::SetRoot(b.Path()); // holds no such file
    EXPECT_FALSE(Engine::Assets::IsCached("notes/Sound.json"));
    EXPECT_FALSE(Engine::Assets::Load("notes/Sound.json", typeid(Engine::Asset), error));
}

} // namespace
