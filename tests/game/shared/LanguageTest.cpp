/*
 * Checks which language a text is read in: the one set on the manager or, with autodetection on,
 * the one the platform reports. The fixture keeps a world and two texts, to which the tests add
 * managers and labels before stepping a frame and reading the results. Texts are not handed a
 * manager: they go by the current instance, so making or destroying one changes what every text
 * returns.
 */
#include "game/shared/LanguageManager.h"
#include "game/shared/LanguageText.h"
#include "game/shared/TexboxUpdate.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

using Engine::SystemLanguage;
using Scripts::Language::LanguageManager;
using Scripts::Language::LanguageText;
using Systems::Language::TexboxUpdate;

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        play.m_textEn = "Play";
        play.m_textSp = "Jugar";
        // Its Spanish is left empty on purpose, for the test that there is no fallback to English.
        untranslated.m_textEn = "Press to open";
    }

    LanguageManager& Manager(bool autodetect, SystemLanguage designerSet = SystemLanguage::English) {
        auto& o = world.CreateObject("LanguageManager");
        // Switched off while the fields are filled in, so that whatever the manager does on
        // activation starts from the test's values and not from the defaults.
        o.SetActive(false);
        auto& manager = o.AddComponent<LanguageManager>();
        manager.m_autodetecLanguage = autodetect;
        manager.m_systemUserLanguage = designerSet;
        o.SetActive(true);
        return manager;
    }
    Engine::Text& Label(LanguageText& text) {
        auto& o = world.CreateObject("Label");
        auto& label = o.AddComponent<Engine::Text>();
        o.AddComponent<TexboxUpdate>().m_languageText = Engine::Ref<LanguageText>(&text);
        return label;
    }

    Engine::World world;
    LanguageText play;
    LanguageText untranslated;
};

// With autodetect on, designerSet has no effect on the outcome; with it off, device has none.
struct DeviceCase {
    const char* device;   // what the platform reports ("" = nothing)
    bool autodetect;
    SystemLanguage designerSet;
    SystemLanguage inUse;
    const char* playText;
};

class LanguageChoiceTest : public LanguageTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(LanguageChoiceTest, EveryTextComesFromTheLanguageInUse) {
    const DeviceCase c = GetParam();
    ASSERT_TRUE(Engine::Platform::SetSystemLanguage(c.device));
    auto& manager = Manager(c.autodetect, c.designerSet);
    auto& label = Label(play);
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(manager.CurrentUserLanguage(), c.inUse);
    EXPECT_EQ(play.GetLanguageText(), c.playText);
    EXPECT_EQ(label.GetText(), c.playText);
}

// Of the detected languages only es_ES gives Spanish; fr_FR, ca, pt_BR and an empty report end in
// English, even where the designer chose Spanish. In the last two rows en_GB is ignored: German
// has no text to offer and reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Devices, LanguageChoiceTest,
    ::testing::Values(DeviceCase{"es_ES", true, SystemLanguage::English, SystemLanguage::Spanish, "Jugar"},
                      DeviceCase{"fr_FR", true, SystemLanguage::English, SystemLanguage::English, "Play"},
                      DeviceCase{"ca", true, SystemLanguage::Spanish, SystemLanguage::English, "Play"},
                      DeviceCase{"pt_BR", true, SystemLanguage::English, SystemLanguage::English, "Play"},
                      DeviceCase{"", true, SystemLanguage::Spanish, SystemLanguage::English, "Play"},
                      DeviceCase{"en_GB", false, SystemLanguage::German, SystemLanguage::German, ""},
                      DeviceCase{"en_GB", false, SystemLanguage::Spanish, SystemLanguage::Spanish, "Jugar"}));

TEST_F(LanguageTest, AnEmptySpanishTextStaysEmptyInSpanish) {
    Engine::Platform::SetSystemLanguage("es");
    Manager(true);
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(untranslated.GetLanguageText(), "");
}

TEST_F(LanguageTest, TheSecondManagerDecidesForEveryText) {
    auto& first = Manager(false, SystemLanguage::English);
    auto& second = Manager(false, SystemLanguage::Spanish);
    // The manager made last takes over as the instance, while the first keeps its own setting.
    EXPECT_EQ(LanguageManager::Instance(), &second);
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(first.CurrentUserLanguage(), SystemLanguage::English);
    EXPECT_EQ(play.GetLanguageText(), "Jugar");
}

TEST_F(LanguageTest, TheLabelIsWrittenOnceAndNotRefreshed) {
    auto& manager = Manager(false, SystemLanguage::English);
    auto& label = Label(play);
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(label.GetText(), "Play");
    manager.m_systemUserLanguage = SystemLanguage::Spanish;
    world.StepFrames(3, 1.0f / 30.0f);
    EXPECT_EQ(label.GetText(), "Play");
    EXPECT_EQ(play.GetLanguageText(), "Jugar"); // read anew on every call
}

TEST_F(LanguageTest, WithNoManagerTextsShowInEnglishAndTheLogSaysSoOnce) {
    Manager(true);
    world.Destroy(*world.FindByName("LanguageManager"));
    // Lets the destruction go through before the log capture starts.
    world.Step(1.0f / 30.0f);
    Engine::LogCapture log;
    // The warning names the text by this path, so it is set before the first read.
    play.SetPath("texts/menu/Play.json");
    EXPECT_EQ(play.GetLanguageText(), "Play");
    EXPECT_EQ(play.GetLanguageText(), "Play");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "texts/menu/Play.json"));
}

} // namespace
