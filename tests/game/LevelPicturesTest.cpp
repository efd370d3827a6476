// "Interior-1" and the menu in a real window under Xvfb: the pictures a
// player would remember, each checked for what it must show, at every
// graphics quality. Skipped where xvfb-run is missing.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};
    const unsigned char* At(int x, int y) const { return rgb.get() + (static_cast<size_t>(y) * w + x) * 3; }
    // Mean brightness 0..255 of a rectangle, rows from the top.
    double Mean(int x0, int y0, int x1, int y1) const {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0;
        return sum / ((x1 - x0) * (y1 - y0));
    }
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y)[0], At(x, y)[1], At(x, y)[2]) ? 1 : 0;
        return n;
    }
};

Picture Load(const std::string& path) {
    Picture p;
    int channels = 0;
    p.rgb.reset(stbi_load(path.c_str(), &p.w, &p.h, &channels, 3));
    return p;
}

class LevelPictures : public ::testing::Test {
protected:
    // `quality`: the preference store's graphics quality for the run (0 Low,
    // 1 Medium, 2 High), or -1 for none stored (a device that never chose).
    void Run(const std::string& scenario, int quality = -1) {
        std::string file = std::string(NODRETH_SOURCE_DIR) + "/tests/scenarios/" + scenario;
        if (quality >= 0) {
            std::ifstream in(file);
            nlohmann::json document = nlohmann::json::parse(in);
            document["device"]["prefs"]["GraphicsQuality"] = quality;
            file = folder.File("at-quality.json");
            std::ofstream(file) << document.dump();
        }
        const std::string command = "cd '" + folder.Path() + "' && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                    std::string(NODRETH_BINARY) + "' --scenario '" + file + "' --data-dir '" + folder.Path() +
                                    "' --trace trace.jsonl 2>stderr.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    Picture Shot(const char* name) {
        Picture p = Load(folder.File(name));
        EXPECT_TRUE(p.rgb) << name;
        EXPECT_EQ(p.w, 1280);
        EXPECT_EQ(p.h, 720);
        return p;
    }
    Testing::TempFolder folder;
};

} // namespace

// At each graphics quality (none stored draws at High): Low draws the view at
// half the screen's size with the lamp's shadow only, Medium at three quarters.
class LevelPicturesAtQuality : public LevelPictures, public ::testing::WithParamInterface<int> {};

TEST_P(LevelPicturesAtQuality, TheHouseShowsItsLampItsDeerItsMonsterItsDeathAndItsWayOut) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Run("window_level_pictures.json", GetParam());
    {
        // The hall: the lamp's pool of light in the middle of a dark room.
        const Picture p = Shot("level-hall.png");
        ASSERT_TRUE(p.rgb);
        const double pool = p.Mean(420, 200, 540, 300), dark = p.Mean(40, 200, 160, 300);
        EXPECT_GT(pool, dark * 1.5) << "the lamp lights where it points (" << pool << " against " << dark << ")";
        EXPECT_LT(p.Mean(0, 0, 1280, 720), 60) << "the house is dark";
    }
    {
        // The deer in the kitchen, lit by the lamp: a brown body in the middle of the view.
        const Picture p = Shot("level-deer.png");
        ASSERT_TRUE(p.rgb);
        const int brown = p.Count(560, 300, 740, 700, [](int r, int g, int b) { return r > 70 && r > g + 12 && g > b; });
        EXPECT_GT(brown, 800) << "the deer stands where the player looks";
    }
    {
        // Nodreth at the end of the corridor: a pale, tall shape against the dark doorway.
        const Picture p = Shot("level-nodreth.png");
        ASSERT_TRUE(p.rgb);
        const double body = p.Mean(620, 300, 650, 385), doorway = p.Mean(672, 330, 695, 480);
        EXPECT_GT(body, doorway * 1.6) << "its body shows against the doorway (" << body << " against " << doorway << ")";
    }
    {
        // The death screen: the red title and three pale buttons.
        const Picture p = Shot("level-death.png");
        ASSERT_TRUE(p.rgb);
        const int red = p.Count(400, 160, 880, 215, [](int r, int g, int b) { return r > 120 && g < 60 && b < 60; });
        EXPECT_GT(red, 1500) << "YOU ARE DEAD";
        for (int row : {400, 466, 532}) {
            const int text = p.Count(560, row - 12, 720, row + 12, [](int r, int g, int b) { return r + g + b > 450; });
            EXPECT_GT(text, 60) << "a labelled button at row " << row;
        }
    }
    {
        // The way out: the pale line of the escape over a darkened house.
        const Picture p = Shot("level-escape.png");
        ASSERT_TRUE(p.rgb);
        EXPECT_GT(p.Count(480, 215, 800, 270, [](int r, int g, int b) { return r + g + b > 500; }), 800);
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, LevelPicturesAtQuality, ::testing::Values(-1, 0, 1), [](const auto& info) {
    return std::string(info.param < 0 ? "NoneStored" : info.param == 0 ? "Low" : "Medium");
});

TEST_F(LevelPictures, TheMenuShowsItsTitleAndButtonsOverTheDarkHouse) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Run("window_menu_picture.json");
    const Picture p = Shot("level-menu.png");
    ASSERT_TRUE(p.rgb);
    EXPECT_GT(p.Count(90, 80, 450, 140, [](int r, int g, int b) { return r + g + b > 480; }), 2000) << "the title";
    for (int row : {300, 364, 428, 492, 556}) {
        EXPECT_GT(p.Count(150, row - 12, 330, row + 12, [](int r, int g, int b) { return r + g + b > 450; }), 80)
            << "a menu button at row " << row;
    }
    EXPECT_LT(p.Mean(500, 480, 1280, 720), 50) << "the house behind the menu is dark";
}

// The player's comforts in a window: the first start's brightness card and its
// symbol at three settings, the house at the lowest and highest, a caption,
// and the pause panel.
TEST_F(LevelPictures, TheBrightnessCardACaptionAndThePausePanelShowAsAPlayerSeesThem) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Run("window_comforts.json");
    auto symbol = [](const Picture& p) { return p.Mean(812, 37, 942, 167); };
    auto brightest = [](const Picture& p) {
        int most = 0;
        for (int y = 37; y < 167; ++y)
            for (int x = 812; x < 942; ++x) most = std::max(most, int(p.At(x, y)[0]));
        return most;
    };
    const Picture card = Shot("comfort-card.png"), low = Shot("comfort-menu-lowest.png"), high = Shot("comfort-menu-highest.png");
    ASSERT_TRUE(card.rgb && low.rgb && high.rgb);
    // Barely visible: a few steps above the card's black, more with the light up.
    EXPECT_EQ(card.Mean(800, 170, 830, 185), 0.0) << "the card's black stays black";
    EXPECT_GE(brightest(low), 6);
    EXPECT_LE(brightest(card), 20) << "the symbol is faint at the default";
    EXPECT_LT(symbol(low), symbol(card));
    EXPECT_LT(symbol(card), symbol(high));
    EXPECT_LT(low.Mean(500, 480, 1280, 720), card.Mean(500, 480, 1280, 720)) << "the menu's house darkens";
    EXPECT_LT(card.Mean(500, 480, 1280, 720), high.Mean(500, 480, 1280, 720)) << "and lightens";
    for (const Picture* p : {&low, &high})
        EXPECT_GT(p->Count(90, 80, 450, 140, [](int r, int g, int b) { return r + g + b > 480; }), 2000) << "the title reads at both ends";

    // The house stays recognisable at both ends: the doorway's frame and the picture stand out of the wall.
    const Picture dark = Shot("comfort-house-lowest.png"), light = Shot("comfort-house-highest.png");
    ASSERT_TRUE(dark.rgb && light.rgb);
    EXPECT_GT(dark.Mean(735, 290, 810, 386), dark.Mean(100, 100, 500, 400)) << "the portrait shows at the lowest";
    EXPECT_LT(light.Mean(100, 100, 500, 400), 40) << "the house stays dark at the highest";
    EXPECT_GT(light.Mean(540, 290, 740, 580), 1.5 * dark.Mean(540, 290, 740, 580));

    const Picture caption = Shot("comfort-caption.png");
    ASSERT_TRUE(caption.rgb);
    EXPECT_GT(caption.Count(40, 426, 520, 470, [](int r, int g, int b) { return r + g + b > 450; }), 150) << "the caption's words";
    EXPECT_LT(caption.Count(560, 230, 720, 420, [](int r, int g, int b) { return r + g + b > 450; }), 20) << "clear of the centre";

    const Picture pause = Shot("comfort-pause.png");
    ASSERT_TRUE(pause.rgb);
    EXPECT_GT(pause.Count(500, 200, 780, 260, [](int r, int g, int b) { return r + g + b > 450; }), 1000) << "PAUSED";
    for (int row : {370, 436, 502})
        EXPECT_GT(pause.Count(560, row - 15, 720, row + 15, [](int r, int g, int b) { return r + g + b > 450; }), 150)
            << "a button at row " << row;
    EXPECT_LT(pause.Mean(0, 600, 400, 720), caption.Mean(0, 600, 400, 720)) << "the house dims behind the panel";
}
