// The brightness card played headless through the real binary, twice on one
// device: the first start opens it, the value is stored and applied as the
// picture's exposure in the menu and the level; the second start leaves it.
#include "tests/support/ScenarioRun.h"
#include "tests/support/TempFolder.h"

#include "game/game_flow/ComfortSettings.h"

#include <gtest/gtest.h>

TEST(Brightness, TheFirstStartCalibratesAndTheValueIsStoredAndApplied) {
    Testing::TempFolder device;
    const auto first = Testing::RunScenario("tests/scenarios/brightness.json", device.Path());
    EXPECT_EQ(first.code, 0) << first.stderrText; // its expect steps hold
    const auto second = Testing::RunScenario("tests/scenarios/brightness.json", device.Path());
    EXPECT_TRUE(first.Probes("Menu/Settings/Calibration").at(0)["activeSelf"].get<bool>()) << "the first start";
    EXPECT_FALSE(second.Probes("Menu/Settings/Calibration").at(0)["activeSelf"].get<bool>()) << "calibrated already";
    EXPECT_EQ(Testing::ReadJson(device.File("preferences.json"))["Brightness"], 80);
}

TEST(Brightness, TheRangeHalvesToDoublesTheLight) {
    struct Case {
        int brightness;
        float exposure;
    };
    for (const Case c : {Case{0, 0.5f}, Case{50, 1.0f}, Case{100, 2.0f}, Case{-20, 0.5f}, Case{250, 2.0f}})
        EXPECT_FLOAT_EQ(Preferences::ComfortSettings::ExposureFor(c.brightness), c.exposure) << c.brightness;
}
