// The player's sandbox in a real window under Xvfb: a finger holds the
// joystick forward for two seconds, and the screenshot shows the lit room
// with the joystick drawn where the finger came down. Skipped where
// xvfb-run is missing.
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stb_image.h>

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
