// The player's sandbox in a real window under Xvfb: a finger holds the
// joystick forward for two seconds, and the screenshot shows the lit room
// with the joystick drawn where the finger came down; looking down at the
// table, the lamp throws its leg's shadow and the floors show their
// pictures. Skipped where xvfb-run is missing.
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

// Mean brightness (0..255) of an image-space rectangle, rows from the top.
double MeanBrightness(const unsigned char* rgb, int width, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? sum / static_cast<double>(n) : 0.0;
}

// Mean of one channel (0 red, 1 green, 2 blue) over an image-space rectangle.
double MeanChannel(const unsigned char* rgb, int width, int channel, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + static_cast<size_t>(channel)];
    return n ? sum / static_cast<double>(n) : 0.0;
}

// How much brightness changes from one pixel to the next, across and down:
// a painted surface changes a little everywhere, a plain lit one hardly at all.
double Grain(const unsigned char* rgb, int width, int x0, int y0, int x1, int y1) {
    auto at = [&](int x, int y) {
        const unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    double sum = 0.0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) sum += std::abs(at(x + 1, y) - at(x, y)) + std::abs(at(x, y + 1) - at(x, y));
    return n ? sum / static_cast<double>(n) : 0.0;
}

// Runs a window scenario in `folder`; false when the game failed.
bool RunWindowScenario(const Testing::TempFolder& folder, const std::string& name) {
    const std::string scenario = std::string(NODRETH_SOURCE_DIR) + "/tests/scenarios/" + name;
    const std::string command = "cd '" + folder.Path() + "' && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                std::string(NODRETH_BINARY) + "' --scenario '" + scenario + "' --data-dir '" + folder.Path() +
                                "' --trace trace.jsonl 2>stderr.txt";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(PlayerSandboxWindow, WalkingForTwoSecondsShowsTheRoomAndTheJoystickUnderTheFinger) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Testing::TempFolder folder;
    const std::string scenario = std::string(NODRETH_SOURCE_DIR) + "/tests/scenarios/window_sandbox_walk.json";
    // The scenario names its screenshot relative to where the game runs.
    const std::string command = "cd '" + folder.Path() + "' && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                std::string(NODRETH_BINARY) + "' --scenario '" + scenario + "' --data-dir '" + folder.Path() +
                                "' --trace trace.jsonl 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string shot = folder.Path() + "/sandbox-walk.png";
    ASSERT_TRUE(std::filesystem::exists(shot));

    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(shot.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    std::set<int> shades;
    for (int i = 0; i < w * h; i += 7) shades.insert((rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2]);
    EXPECT_GT(shades.size(), 200u) << "not a blank or single-colour picture";
    // The finger came down at (320, 300) from the bottom left, that is row
    // 420 from the top, and pushed up 120 pixels: the joystick's background
    // is centred there and its knob sits above the centre, both lighter
    // than the dark room around them.
    const double knob = MeanBrightness(rgb, w, 300, 340, 340, 380);
    const double background = MeanBrightness(rgb, w, 220, 480, 260, 520);
    const double outside = MeanBrightness(rgb, w, 450, 150, 560, 250);
    EXPECT_GT(knob, background + 20) << "the knob is drawn over the background, pushed forward";
    EXPECT_GT(background, outside + 20) << "the joystick's background shows where the finger came down";
    // The floor ahead is lit by the lamp.
    EXPECT_GT(MeanBrightness(rgb, w, 560, 560, 720, 640), 30.0) << "the lamp lights the floor";
    stbi_image_free(rgb);

    // The player walked forward while the finger held the joystick.
    std::ifstream trace(folder.Path() + "/trace.jsonl");
    std::string line;
    nlohmann::json probe;
    while (std::getline(trace, line)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "probe" && j.value("object", "") == "Player") probe = j;
    }
    ASSERT_TRUE(probe.is_object()) << "the scenario probes the player";
    const double z = probe["position"][2].get<double>();
    EXPECT_GT(z, 1.5) << probe;
}

TEST(PlayerSandboxWindow, LookingDownAtTheTableTheLampThrowsTheLegsShadowOverThePaintedFloor) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Testing::TempFolder folder;
    ASSERT_TRUE(RunWindowScenario(folder, "window_sandbox_table.json"));
    int w = 0, h = 0, channels = 0;
    unsigned char* shadowed = stbi_load((folder.Path() + "/sandbox-table.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(shadowed, nullptr);
    unsigned char* plain = stbi_load((folder.Path() + "/sandbox-table-no-shadows.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(w, 1280);

    // The front leg stands in the lamp's pool on the concrete; its shadow
    // falls just left of it, away from the lamp, which sits right of the eye.
    const double streak = MeanBrightness(shadowed, w, 710, 560, 720, 620);
    const double streakUnshadowed = MeanBrightness(plain, w, 710, 560, 720, 620);
    const double pool = MeanBrightness(shadowed, w, 680, 560, 700, 620);
    EXPECT_GT(pool, 50.0) << "the lamp's pool lights the concrete by the leg";
    EXPECT_LT(streak, pool * 0.6) << "the leg's shadow is a dark streak in the pool";
    EXPECT_LT(streak, streakUnshadowed * 0.6) << "and it is the lamp's: without its shadows the streak is lit";
    EXPECT_NEAR(pool, MeanBrightness(plain, w, 680, 560, 700, 620), 2.0) << "the pool beside the streak is the same either way";

    // The floors wear their pictures: grain in the concrete and the boards,
    // brown boards and grey concrete.
    EXPECT_GT(Grain(shadowed, w, 420, 580, 640, 700), 1.5) << "the concrete in the pool has its grain";
    EXPECT_GT(Grain(shadowed, w, 880, 360, 1180, 460), 1.5) << "the boards have their grain and seams";
    EXPECT_GT(MeanChannel(shadowed, w, 0, 880, 360, 1180, 460), 1.5 * MeanChannel(shadowed, w, 2, 880, 360, 1180, 460))
        << "the boards are brown";
    EXPECT_LT(MeanChannel(shadowed, w, 0, 420, 580, 640, 700), 1.3 * MeanChannel(shadowed, w, 2, 420, 580, 640, 700))
        << "the concrete is grey under the lamp's warm light";
    stbi_image_free(shadowed);
    stbi_image_free(plain);
}
