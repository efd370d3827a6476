// The house adverts as a player sees them, in a real window under Xvfb: the
// banner at its edge, the interstitial's close button, the rewarded video's
// countdown with no way out until its reward. Skipped where xvfb-run is missing.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};
    // Pixels of a rectangle (rows from the top) that pass `test`.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = rgb.get() + (static_cast<size_t>(y) * w + x) * 3;
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
};

// The creatives' and the overlay's pale letters, and the menu's own.
bool Pale(int r, int g, int b) { return r + g + b > 650; }
bool MenuLetters(int r, int g, int b) { return r + g + b > 480; }

TEST(AdsPictures, BannersSitAtTheirEdgeAndFullScreenAdvertsOfferCloseOnlyWhenTheyMay) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    Testing::TempFolder folder;
    const std::string command = "cd '" + folder.Path() + "' && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                                std::string(NODRETH_BINARY) + "' --scenario '" + std::string(NODRETH_SOURCE_DIR) +
                                "/tests/scenarios/window_ads_pictures.json' --data-dir '" + folder.Path() +
                                "' --trace trace.jsonl 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const struct {
        const char* file;
        bool bannerBottom, bannerTop, closeButton, countdown, menuSeen;
    } shots[] = {
        {"ads-interstitial.png", false, false, true, false, false},
        {"ads-rewarded-playing.png", false, false, false, true, false},
        {"ads-rewarded-done.png", false, false, true, true, false},
        {"ads-banner-bottom.png", true, false, false, false, true},
        {"ads-banner-top.png", false, true, false, false, true},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.file);
        Picture p;
        int channels = 0;
        p.rgb.reset(stbi_load(folder.File(s.file).c_str(), &p.w, &p.h, &channels, 3));
        ASSERT_TRUE(p.rgb);
        ASSERT_EQ(p.w, 1280);
        ASSERT_EQ(p.h, 720);
        EXPECT_EQ(p.Count(330, 640, 800, 700, Pale) > 1500, s.bannerBottom) << "a banner's words along the bottom edge";
        EXPECT_EQ(p.Count(330, 20, 800, 80, Pale) > 1500, s.bannerTop) << "a banner's words along the top edge";
        EXPECT_EQ(p.Count(1186, 22, 1258, 94, Pale) > 30, s.closeButton) << "the close button, top right";
        if (!s.bannerBottom) { // the banner's own words sit there
            EXPECT_EQ(p.Count(500, 645, 780, 680, Pale) > 150, s.countdown) << "the line under the video";
        }
        EXPECT_EQ(p.Count(90, 80, 450, 140, MenuLetters) > 2000, s.menuSeen) << "the menu's title, seen or covered";
    }
}

} // namespace
