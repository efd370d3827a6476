/*
 * Drives the preferences manager through real sliders and a toggle and checks what lands in the
 * preference store, and the other way round. Tests on the fixture build the panel, seed the store
 * or the controls, and run a first frame in which the manager fills in missing defaults and shows
 * the stored values. After that frame, moving a control or tapping it has to reach the store, and
 * the manager's getters have to agree with it. The order matters, since a value meant to count as
 * stored earlier has to be in place before that first frame. The rest covers rounding, the
 * instance handle, a second run from the same folder and the graphics quality slider.
 */
#include "game/game_flow/PreferencesManager.h"

#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Preferences::PreferencesManager;
using UiTest::Screen;

// The settings panel as a menu holds it: two sensitivity sliders (0..100)
// and the breathing toggle, with the manager beside them.
class PreferencesTest : public UiTest::UiFixture {
protected:

    // Wires a manager to fresh controls but runs no frame, so a test can still change controls,
    // ranges or stored values before the manager starts. The panel has to be created first because
    // the controls are made as its children, and it is left hidden, as the tests that open it
    // expect.
    PreferencesManager& BuildPanel() {
        panel = &Element("ConfigurationPanel", {0, 0}, {600, 400});
        sensX = &Slider("SensX", {0, 100});
        sensY = &Slider("SensY", {0, 0});
        toggle = &Element("Breathing", {0, -100}, {40, 40}, panel).AddComponent<Engine::Toggle>();
        panel->SetActive(false);
        auto& manager = world.CreateObject("Preferences").AddComponent<PreferencesManager>();
        manager.m_configurationPanel = *panel;
        manager.m_cameraSensXSlider = *sensX;
        manager.m_cameraSensYSlider = *sensY;
        manager.m_breathingToggle = *toggle;
        return manager;
    }
    Engine::Slider& Slider(const char* name, Engine::Vector2 at) {
        auto& s = Element(name, at, {200, 20}, panel).AddComponent<Engine::Slider>();
        // The upper end decides what an oversized stored value looks like: 250 in the store shows
        // as 100.
        s.SetMaxValue(100.0f);
        return s;
    }
    // Press and release each get a frame of their own, so the UI handles them as two separate
    // steps of one tap.
    void Tap(Engine::Vector2 at) {
        Down(at);
        Frame();
        Up(at);
        Frame();
    }

    // Null until BuildPanel runs. They point at objects made in the fixture's world and own
    // nothing.
    Engine::SceneObject* panel = nullptr;
    Engine::Slider* sensX = nullptr;
    Engine::Slider* sensY = nullptr;
    Engine::Toggle* toggle = nullptr;
};

// The store is compared as a whole, so one key too many fails the test just as a missing one does.
TEST_F(PreferencesTest, FirstStartWritesTheDefaultsAndShowsThemWithoutWritingBack) {
    auto& manager = BuildPanel();
    // Both controls start away from the defaults, so showing them takes a real change: 3 to 20 for
    // the slider, off to on for the toggle. Without this, a manager that showed nothing could pass
    // unnoticed.
    sensX->SetValueWithoutNotify(3.0f);
    toggle->SetIsOnWithoutNotify(false);
    // The instance is already set here, before the test has run a frame.
    EXPECT_EQ(PreferencesManager::Instance(), &manager);

    // Anything written while the controls are being set up would land here.
    int writesFromControls = 0;
    // Added before the first frame, so a notifying setter used while showing the values would be
    // counted.
    sensX->onValueChanged.AddListener([&](float) { ++writesFromControls; });
    toggle->onValueChanged.AddListener([&](bool) { ++writesFromControls; });
    Frame();

    EXPECT_EQ(Engine::Prefs::Store().All(),
              (Engine::PreferenceStore::Values{{"CameraSensX", 20}, {"CameraSensY", 20}, {"PlayerBreathings", 1}}));
    EXPECT_FALSE(manager.PlayerHasFinishTheGame());
    EXPECT_EQ(sensX->Value(), 20.0f);
    EXPECT_EQ(sensY->Value(), 20.0f);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(writesFromControls, 0);
}

// Three frames run, so a write-back that came a little after the start would be caught too. Had
// the clamped 100 been reported as a move, it would have replaced the stored 250.
TEST_F(PreferencesTest, StoredValuesAreKeptAndShownEvenOutsideTheSliderRange) {
    Engine::Prefs::Load({{"CameraSensX", 5}, {"CameraSensY", 250}, {"PlayerBreathings", 2}});
    auto& manager = BuildPanel();
    for (int start = 0; start < 3; ++start) Frame();

    EXPECT_EQ(manager.CameraSensibilityX(), 5);
    EXPECT_EQ(sensX->Value(), 5.0f);
    // The slider shows its nearest value; the store keeps what it had.
    EXPECT_EQ(sensY->Value(), 100.0f);
    EXPECT_EQ(manager.CameraSensibilityY(), 250);
    // Only exactly 1 means on.
    EXPECT_FALSE(manager.PlayerBreathings());
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(Engine::Prefs::GetInt("PlayerBreathings"), 2);
}

struct RoundCase {
    float value;
    int32_t stored;
};

class SliderRoundingTest : public PreferencesTest, public ::testing::WithParamInterface<RoundCase> {};

// The minimum is lowered to -10 so that negative cases such as -2.51 lie inside the slider's range
// and arrive unclamped. The first frame comes before the moves because it is the one that writes
// the default 20 into the empty store.
TEST_P(SliderRoundingTest, MovedSliderStoresTheValueRoundedHalfToEven) {
    const RoundCase c = GetParam();
    auto& manager = BuildPanel();
    sensX->SetMinValue(-10.0f);
    sensY->SetMinValue(-10.0f);
    Frame();
    sensX->SetValue(c.value);
    sensY->SetValue(c.value);
    EXPECT_EQ(Engine::Prefs::GetInt("CameraSensX"), c.stored);
    EXPECT_EQ(Engine::Prefs::GetInt("CameraSensY"), c.stored);
    EXPECT_EQ(manager.CameraSensibilityX(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderRoundingTest,
                         ::testing::Values(RoundCase{20.5f, 20}, RoundCase{21.5f, 22}, RoundCase{20.51f, 21},
                                           RoundCase{20.49f, 20}, RoundCase{0.5f, 0}, RoundCase{-0.5f, 0},
                                           RoundCase{-1.5f, -2}, RoundCase{-2.5f, -2}, RoundCase{-2.51f, -3},
                                           RoundCase{33.0f, 33}, RoundCase{99.5f, 100}));

// Converting a float outside the int32_t range is undefined in C++, so the limits have to be
// applied before the cast.
TEST(PreferencesRounding, ValuesBeyondTheIntegerRangeStopAtItsEnds) {
    EXPECT_EQ(PreferencesManager::RoundSensibility(3e9f), INT32_MAX);
    EXPECT_EQ(PreferencesManager::RoundSensibility(-3e9f), INT32_MIN);
    // The largest float below 2^31, which is 2^31 - 128; it still fits and must come through
    // unchanged rather than be pulled to INT32_MAX.
    EXPECT_EQ(PreferencesManager::RoundSensibility(2147483520.0f), 2147483520);
}

TEST_F(PreferencesTest, TappingTheToggleOffStoresZeroAndBreathingsReadFalse) {
    auto& manager = BuildPanel();
    Frame();
    // BuildPanel left the panel hidden, so it is opened and given a frame before the toggle inside
    // it is tapped. The default is on, hence the first tap turns it off.
    manager.OpenConfiguration();
    Frame();
    Tap(Screen(0, -100));
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(Engine::Prefs::GetInt("PlayerBreathings"), 0);
    EXPECT_FALSE(manager.PlayerBreathings());
    Tap(Screen(0, -100));
    EXPECT_EQ(Engine::Prefs::GetInt("PlayerBreathings"), 1);
    EXPECT_TRUE(manager.PlayerBreathings());
}

TEST_F(PreferencesTest, FinishingTheGameCannotBeTakenBack) {
    auto& manager = BuildPanel();
    Frame();
    // Passing false on an empty store must not even create the key, since its presence alone
    // already counts as finished.
    manager.PlayerHasFinishTheGame(false);
    EXPECT_FALSE(Engine::Prefs::HasKey("HasFinishGame"));
    manager.PlayerHasFinishTheGame(true);
    manager.PlayerHasFinishTheGame(false);
    EXPECT_TRUE(manager.PlayerHasFinishTheGame());
    EXPECT_EQ(Engine::Prefs::GetInt("HasFinishGame"), 1);
    // Presence is what counts, whatever the value.
    Engine::Prefs::SetInt("HasFinishGame", 0);
    EXPECT_TRUE(manager.PlayerHasFinishTheGame());
}

// Opening sets the shown state instead of flipping it; a flip would hide the panel again on the
// second call.
TEST_F(PreferencesTest, OpeningThePanelTwiceKeepsItShown) {
    auto& manager = BuildPanel();
    Frame();
    EXPECT_FALSE(panel->ActiveSelf());
    manager.OpenConfiguration();
    manager.OpenConfiguration();
    Frame();
    EXPECT_TRUE(panel->ActiveSelf());
}

// Each new manager takes over the instance. When the newer one is destroyed the older one still
// exists, yet the handle does not fall back to it.
TEST_F(PreferencesTest, TheLastManagerCreatedIsTheInstanceAndOutlivesNothing) {
    auto& first = BuildPanel();
    auto& second = world.CreateObject("HudPreferences").AddComponent<PreferencesManager>();
    EXPECT_EQ(PreferencesManager::Instance(), &second);
    EXPECT_NE(PreferencesManager::Instance(), &first);
    world.Destroy(second.Object());
    Frame();
    // Not cleared; a dead handle reports itself instead of pointing at freed memory.
    EXPECT_FALSE(PreferencesManager::Instance().IsValid());
    EXPECT_TRUE(PreferencesManager::Instance().WasSet());
}

// Both runs share one folder but each has its own world, so the controls of the second run can
// show 42 and 8 only if the first run's values were stored. These come from 42.5 and 7.5, each a
// tie rounded to even.
TEST(PreferencesAcrossRuns, SliderMovesSurviveASecondRun) {
    Testing::TempFolder device;
    for (int run = 0; run < 2; ++run) {
        Engine::Prefs::SetFolder(device.Path());
        Engine::World world;
        auto& x = world.CreateObject("SensX").AddComponent<Engine::Slider>();
        auto& y = world.CreateObject("SensY").AddComponent<Engine::Slider>();
        x.SetMaxValue(100.0f);
        y.SetMaxValue(100.0f);
        auto& toggle = world.CreateObject("Breathing").AddComponent<Engine::Toggle>();
        auto& manager = world.CreateObject("Preferences").AddComponent<PreferencesManager>();
        manager.m_configurationPanel = world.CreateObject("Panel");
        manager.m_cameraSensXSlider = x;
        manager.m_cameraSensYSlider = y;
        manager.m_breathingToggle = toggle;
        // The manager has to start before the controls move, and in the second run this step is
        // what brings the stored values onto them.
        world.Step(1.0f / 30.0f);
        if (run == 0) {
            x.SetValue(42.5f);
            y.SetValue(7.5f);
            toggle.SetIsOn(false);
        } else {
            EXPECT_EQ(x.Value(), 42.0f);
            EXPECT_EQ(y.Value(), 8.0f);
            EXPECT_FALSE(toggle.IsOn());
        }
    }
    // Read as plain text after both runs, so the check depends on the exact spelling, including
    // the space after the colon.
    std::ifstream file(device.File(Engine::PreferenceStore::FileName));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"CameraSensX\": 42"), std::string::npos) << text.str();
}

} // namespace

namespace {

// The graphics quality slider (0..2 in whole steps): it shows High until a
// choice is stored, writes nothing on showing, and stores what the player picks.
struct QualityCase {
    // Used only to tell the cases apart in failure messages.
    const char* device;
    int stored; // before the panel starts; -1 for none
    float shown;
    float moved;
    int storedAfter;
};

class GraphicsSliderTest : public PreferencesTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(GraphicsSliderTest, ShowsTheStoredPresetAndStoresThePlayersPick) {
    const QualityCase c = GetParam();
    // With -1 the key stays absent, which is the case where the slider must show 2 and still leave
    // the store without the key.
    if (c.stored >= 0) Engine::Prefs::SetInt("GraphicsQuality", c.stored);
    auto& manager = BuildPanel();
    Engine::Slider& quality = Slider("Quality", {0, -150});
    quality.SetMaxValue(2.0f);
    quality.SetWholeNumbers(true);
    // Wired before the first frame, like the other controls, so the manager finds it when it
    // starts.
    manager.m_graphicsQualitySlider = quality;
    Frame();
    EXPECT_EQ(quality.Value(), c.shown) << c.device;
    EXPECT_EQ(Engine::Prefs::HasKey("GraphicsQuality"), c.stored >= 0) << c.device << ": showing writes nothing";
    quality.SetValue(c.moved);
    EXPECT_EQ(Engine::Prefs::GetInt("GraphicsQuality"), c.storedAfter) << c.device;
    // Called directly, past the slider and its 0 to 2 range, so the manager has to limit the value
    // itself: 7 is stored as 2.
    manager.SetGraphicsQuality(7.0f);
    EXPECT_EQ(Engine::Prefs::GetInt("GraphicsQuality"), 2) << "kept to the presets";
}

INSTANTIATE_TEST_SUITE_P(Devices, GraphicsSliderTest,
                         ::testing::Values(QualityCase{"a first start that has not measured yet", -1, 2.0f, 0.0f, 0},
                                           QualityCase{"a phone the measurement put on Low", 0, 0.0f, 1.0f, 1},
                                           QualityCase{"a player who chose Medium", 1, 1.0f, 2.0f, 2}));

} // namespace
