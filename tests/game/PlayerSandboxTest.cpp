// The player's sandbox played end to end: the real nodreth binary runs the
// scenarios in tests/scenarios/ on assets/scenes/PlayerSandbox.json, and the
// trace shows what a player would see and hear.
#include "tests/support/ScenarioRun.h"
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Testing::Outcome;
using Testing::ReadJson;
using Testing::RunScenario;

// A copy of a committed scenario with another device language.
std::string WithLanguage(const std::string& scenario, const std::string& language, const Testing::TempFolder& folder) {
    json s = ReadJson(scenario);
    s["device"]["language"] = language;
    const std::string path = folder.File("scenario-" + language + ".json");
    std::ofstream(path) << s.dump(2);
    return path;
}

float Num(const json& v) { return v.get<float>(); }

// Probes give Euler angles in 0..360; tilts up read better as negatives.
float Degrees(const json& v) {
    const float a = std::fmod(v.get<float>(), 360.0f);
    return a > 180.0f ? a - 360.0f : a;
}

// The player's position along z at `t`, from the probes either side of it.
float ZAt(const std::vector<json>& probes, double t) {
    for (size_t i = 1; i < probes.size(); ++i) {
        const double t0 = probes[i - 1]["t"], t1 = probes[i]["t"];
        if (t >= t0 && t <= t1) {
            const double a = (t - t0) / (t1 - t0);
            return static_cast<float>(Num(probes[i - 1]["position"][2]) * (1 - a) + Num(probes[i]["position"][2]) * a);
        }
    }
    ADD_FAILURE() << "no probes around t = " << t;
    return NAN;
}

TEST(PlayerSandbox, TheSceneAndItsScenariosAreClean) {
    std::string files = "assets/scenes/PlayerSandbox.json";
    for (const auto& entry : std::filesystem::directory_iterator("tests/scenarios"))
        if (entry.path().filename().string().rfind("sandbox_", 0) == 0) files += " '" + entry.path().string() + "'";
    const std::string command = std::string(NODRETH_BINARY) + " validate " + files + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run: build/nodreth validate " << files;
}

TEST(PlayerSandbox, TheJoystickWalksThePlayerOntoTheBoardsAndTheFeetFollowTheFloor) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/sandbox_walk.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText;
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();

    // Half deflection: 0.5 x 1.95 x s units per second, s from the player's configuration.
    const json config = ReadJson("assets/player/PlayerConfiguration.json")["fields"];
    const float walk = 0.5f * 1.95f * config["m_walkSpeed"].get<float>();
    const float run = 0.5f * 1.95f * config["m_runSpeed"].get<float>();

    const auto probes = r.Probes("Player");
    ASSERT_EQ(probes.size(), 10u);
    auto at = [&](double t) -> const json& {
        for (const auto& p : probes)
            if (std::abs(p["t"].get<double>() - t) < 0.026) return p;
        ADD_FAILURE() << "no probe at " << t;
        return probes.front();
    };
    auto speed = [&](double from, double to) {
        const json &a = at(from), &b = at(to);
        return (Num(b["position"][2]) - Num(a["position"][2])) / (b["t"].get<float>() - a["t"].get<float>());
    };
    EXPECT_NEAR(speed(1.0, 4.0), walk, walk * 0.02);
    EXPECT_NEAR(speed(5.0, 7.0), run, run * 0.02);
    for (const auto& p : probes) {
        EXPECT_NEAR(Num(p["position"][0]), 0.0f, 1e-3f) << "walked straight ahead: " << p.dump();
        EXPECT_NEAR(Num(p["position"][1]), Num(probes.front()["position"][1]), 0.01f) << "stood on the floor: " << p.dump();
    }
    // The finger lifted at 7 s: the player stands.
    EXPECT_NEAR(Num(at(7.5)["position"][2]), Num(at(8.0)["position"][2]), 1e-4f);

    // Footsteps: right foot first, then strictly alternating; concrete clips
    // while the foot is over the concrete (z < 3), floorboard clips after.
    struct Step {
        double t;
        bool right;
        std::string clip;
    };
    std::vector<Step> steps;
    for (const auto& s : r.Of("sound")) {
        const std::string object = s["object"];
        if (object == "Player/LeftFoot" || object == "Player/RightFoot")
            steps.push_back({s["t"].get<double>(), object == "Player/RightFoot", s["clip"]});
    }
    ASSERT_GE(steps.size(), 6u);
    const double kSeam = 3.0;
    const float kFootAhead = 0.05f; // the foot sources sit this far ahead of the body
    int concrete = 0, wood = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(s.right, i % 2 == 0) << "step " << i << " at " << s.t;
        EXPECT_NE(s.clip.find(s.right ? "_right_" : "_left_"), std::string::npos) << s.clip;
        const float footZ = ZAt(probes, s.t) + kFootAhead;
        if (s.clip.rfind("concrete_", 0) == 0) {
            ++concrete;
            EXPECT_EQ(wood, 0) << "concrete again after the boards, at " << s.t;
            EXPECT_LT(footZ, kSeam + 0.02) << s.clip;
        } else {
            ASSERT_EQ(s.clip.rfind("wood_", 0), 0u) << s.clip;
            ++wood;
            EXPECT_GT(footZ, kSeam - 0.02) << s.clip;
        }
    }
    EXPECT_GE(concrete, 2);
    EXPECT_GE(wood, 2);

    // The stride follows the walking animation's playback speed: two
    // footfalls per clip loop at 0.5 x s.
    auto meanGap = [&](double from, double to) {
        std::vector<double> ts;
        for (const auto& s : steps)
            if (s.t >= from && s.t <= to) ts.push_back(s.t);
        return ts.size() < 2 ? 0.0 : (ts.back() - ts.front()) / static_cast<double>(ts.size() - 1);
    };
    EXPECT_NEAR(meanGap(0.7, 4.0), 1.0 / config["m_walkSpeed"].get<double>(), 0.06);
    EXPECT_NEAR(meanGap(4.3, 7.0), 1.0 / config["m_runSpeed"].get<double>(), 0.06);
}

TEST(PlayerSandbox, DragsTurnThePlayerAndTiltTheCameraUpToItsLimit) {
    Testing::TempFolder device;
    const Outcome r = RunScenario("tests/scenarios/sandbox_look.json", device.Path());
    ASSERT_EQ(r.code, 0) << r.stderrText;
    EXPECT_TRUE(r.Errors().empty()) << r.Errors().front();

    // Frame time 0.05 s; sensitivity 10 sideways, 20 up and down. A 50 px
    // drag right turns 50 x 10 x 0.05 = 25 degrees; each 30 px up tilts
    // 30 degrees up until the camera is past the limit (about 53.5 degrees),
    // where one more upward drag does nothing and a downward one comes back.
    const auto camera = r.Probes("Player/Camera");
    ASSERT_EQ(camera.size(), 7u);
    const float expected[][2] = {{0, 0}, {0, 25}, {-30, 25}, {-60, 25}, {-60, 25}, {-30, 25}, {-30, 25}};
    for (size_t i = 0; i < camera.size(); ++i) {
        SCOPED_TRACE(camera[i].dump());
        EXPECT_NEAR(Degrees(camera[i]["rotation"][0]), expected[i][0], 0.01f);
        EXPECT_NEAR(Degrees(camera[i]["rotation"][1]), expected[i][1], 0.01f);
        EXPECT_NEAR(Degrees(camera[i]["rotation"][2]), 0.0f, 0.01f);
    }
    // The body turns; only the camera tilts.
    const auto player = r.Probes("Player");
    ASSERT_EQ(player.size(), 1u);
    EXPECT_NEAR(Degrees(player[0]["rotation"][0]), 0.0f, 0.01f);
    EXPECT_NEAR(Degrees(player[0]["rotation"][1]), 25.0f, 0.01f);
}

TEST(PlayerSandbox, SettingsStoreWholeNumbersThatTheNextRunShows) {
    Testing::TempFolder device;
    const Outcome first = RunScenario("tests/scenarios/sandbox_settings.json", device.Path());
    ASSERT_EQ(first.code, 0) << first.stderrText;
    EXPECT_TRUE(first.Errors().empty()) << first.Errors().front();
    // A fresh device shows the defaults; the finger leaves the slider itself at 35.3.
    EXPECT_NEAR(first.FieldProbe("Hud/Settings/Panel/CameraSensX", "value").get<float>(), 20.0f, 1e-4f);
    bool shown = false, hidden = false;
    for (const auto& l : first.Of("shown")) shown |= l["object"] == "Hud/Settings/Panel";
    for (const auto& l : first.Of("hidden")) hidden |= l["object"] == "Hud/Settings/Panel";
    EXPECT_TRUE(shown && hidden) << "the settings button opens the panel and the close button hides it";
    bool sawFinger = false;
    for (const auto& l : first.Of("probe"))
        if (l["object"] == "Hud/Settings/Panel/CameraSensX" && l["t"].get<double>() > 1.0) {
            EXPECT_NEAR(l["value"].get<float>(), 35.3f, 1e-3f);
            sawFinger = true;
        }
    EXPECT_TRUE(sawFinger);

    // 35.3 -> 35; 20.5 -> 20 then 21.5 -> 22 (halves to even); breathing off.
    const json stored = ReadJson(device.File("preferences.json"));
    EXPECT_EQ(stored, json({{"CameraSensX", 35}, {"CameraSensY", 22}, {"PlayerBreathings", 0}})) << stored.dump();

    const Outcome second = RunScenario("tests/scenarios/sandbox_settings_again.json", device.Path());
    ASSERT_EQ(second.code, 0) << second.stderrText;
    EXPECT_EQ(second.FieldProbe("Hud/Settings/Panel/CameraSensX", "value").get<float>(), 35.0f);
    EXPECT_EQ(second.FieldProbe("Hud/Settings/Panel/CameraSensY", "value").get<float>(), 22.0f);
    EXPECT_EQ(second.FieldProbe("Hud/Settings/Panel/Breathing", "isOn"), false);
    EXPECT_EQ(ReadJson(device.File("preferences.json")), stored) << "showing the stored values writes nothing back";
}

TEST(PlayerSandbox, TheLabelSpeaksTheDevicesLanguage) {
    const json text = ReadJson("assets/texts/SandboxLabel.json")["fields"];
    Testing::TempFolder device;
    const std::string scenario = "tests/scenarios/sandbox_spanish.json";
    const struct {
        std::string language;
        std::string expected;
    } cases[] = {
        {"es", text["m_textSp"]},
        {"es_MX", text["m_textSp"]},
        {"en", text["m_textEn"]},
        {"fr", text["m_textEn"]}, // any language but Spanish reads English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string file = c.language == "es" ? scenario : WithLanguage(scenario, c.language, device);
        const Outcome r = RunScenario(file, device.Path());
        ASSERT_EQ(r.code, 0) << r.stderrText;
        EXPECT_EQ(r.FieldProbe("Hud/Label", "text"), c.expected);
        int labelSets = 0;
        for (const auto& l : r.Of("text"))
            if (l["object"] == "Hud/Label") {
                ++labelSets;
                EXPECT_EQ(l["text"], c.expected);
            }
        EXPECT_EQ(labelSets, 1) << "the label is filled once";
    }
}

} // namespace
