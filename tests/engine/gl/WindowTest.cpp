// The game in a real window under Xvfb: it opens, draws the demo room and
// writes a screenshot that shows it. Skipped where xvfb-run is missing.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

} // namespace

TEST(Window, TheDemoRoomOpensAndItsScreenshotShowsTheScene) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("nodreth-window-" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(shot);
    // In sanitizer builds the leak check would report the X client and GL
    // libraries' process-long blocks, which we cannot free: it is off for this child.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " + Quoted(NODRETH_BINARY) +
                                " --size 640x360 --scene RenderDemo --screenshot " + Quoted(shot.string()) +
                                " --at 0.5 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(std::filesystem::exists(shot));

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    std::set<int> shades;
    long brightCentre = 0; // the lamp's pool of light lies below the middle
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 3;
            shades.insert((p[0] << 16) | (p[1] << 8) | p[2]);
            if (y > h * 6 / 10 && y < h * 8 / 10 && x > w * 4 / 10 && x < w * 6 / 10 && p[0] > 60) ++brightCentre;
        }
    // The HUD's lamp button (bottom right) carries light words on a dark panel.
    long labelPixels = 0;
    for (int y = h - 75; y < h - 35; ++y)
        for (int x = 530; x < 620; ++x)
            if (pixels[(static_cast<size_t>(y) * w + x) * 3] > 180) ++labelPixels;
    EXPECT_GT(labelPixels, 20) << "the HUD is drawn over the room";
    // Dark corners (the ambient level is low) against the lit pool.
    const unsigned char* corner = pixels + (static_cast<size_t>(h - 1) * w) * 3;
    EXPECT_LT(corner[0], 40) << "a horror interior is dark away from the lamp";
    stbi_image_free(pixels);
    EXPECT_GT(shades.size(), 100u) << "not a blank or single-colour picture";
    EXPECT_GT(brightCentre, 1000) << "the lamp lights the floor ahead";
    std::filesystem::remove(shot);
}

TEST(Window, SizeAndFullscreenSetTheDrawnPicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    struct Case {
        const char* options;
        int width, height;
    } cases[] = {{"--size 320x200", 320, 200}, {"--size 320x200 --fullscreen", 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("nodreth-size-" + std::to_string(::getpid()) + ".png");
        std::filesystem::remove(shot);
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " + Quoted(NODRETH_BINARY) + " " +
                                    c.options + " --scene RenderDemo --screenshot " + Quoted(shot.string()) + " --at 0.2 >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info(shot.string().c_str(), &w, &h, &channels));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        std::filesystem::remove(shot);
    }
}

TEST(Window, WithNoDisplayItSaysSoInOneLineAndSuggestsHeadless) {
    const std::string out = (std::filesystem::temp_directory_path() / ("nodreth-nodisplay-" + std::to_string(::getpid()))).string();
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Quoted(NODRETH_BINARY) + " 2>" + Quoted(out);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::filesystem::remove(out);
    const std::string text(buffer, n);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}
