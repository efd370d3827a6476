// `nodreth --model` under Xvfb: the monster stands lit in the middle of the
// picture over a dark room, and its walk bends the body away from its idle
// pose on the GPU. Skipped where xvfb-run is missing.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0; }

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};
    int Brightness(int x, int y) const {
        const unsigned char* p = rgb.get() + (static_cast<size_t>(y) * width + x) * 3;
        return (p[0] + p[1] + p[2]) / 3;
    }
};

Picture Shot(const Testing::TempFolder& folder, const std::string& clip) {
    const std::string file = folder.File(clip + ".png");
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 640x360x24' '" + std::string(NODRETH_BINARY) +
                                "' --size 640x360 --model '" NODRETH_SOURCE_DIR "/assets/models/Nodreth.glb' --clip " + clip +
                                " --screenshot '" + file + "' --at 0.4 2>'" + folder.File(clip + ".txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Picture p;
    int channels = 0;
    p.rgb.reset(stbi_load(file.c_str(), &p.width, &p.height, &channels, 3));
    return p;
}

TEST(ModelPreviewWindow, TheMonsterStandsLitAndItsWalkBendsTheBody) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run (with xauth) is not installed: window tests need it";
    if (!std::filesystem::exists(NODRETH_SOURCE_DIR "/assets/models/Nodreth.glb")) GTEST_SKIP() << "no monster model yet";
    Testing::TempFolder folder;
    const Picture walk = Shot(folder, "walk");
    const Picture idle = Shot(folder, "idle");
    ASSERT_TRUE(walk.rgb && idle.rgb);
    ASSERT_EQ(walk.width, 640);
    ASSERT_EQ(walk.height, 360);

    // Above the floor's far edge the room is dark: the figure is the only
    // light thing there, and it stands in the middle fifth of the picture.
    const int top = walk.height / 4, horizon = walk.height / 2;
    int litMiddle = 0, litSides = 0, litRows = 0;
    for (int y = top; y < horizon; ++y) {
        bool rowLit = false;
        for (int x = 0; x < walk.width; ++x) {
            if (walk.Brightness(x, y) < 60) continue;
            const bool middle = x > walk.width * 2 / 5 && x < walk.width * 3 / 5;
            (middle ? litMiddle : litSides) += 1;
            rowLit = rowLit || middle;
        }
        litRows += rowLit ? 1 : 0;
    }
    EXPECT_GT(litMiddle, 300) << "the lit body in the middle";
    EXPECT_EQ(litSides, 0) << "nothing else lit above the floor";
    EXPECT_GT(litRows, (horizon - top) * 3 / 4) << "the body runs from the head down to the floor";

    // The same moment of the idle clip: the walk has moved arms and legs.
    int changed = 0;
    for (int y = 0; y < walk.height; ++y)
        for (int x = walk.width / 4; x < walk.width * 3 / 4; ++x)
            if (std::abs(walk.Brightness(x, y) - idle.Brightness(x, y)) > 40) ++changed;
    EXPECT_GT(changed, 150) << "the walk's pose differs from the idle one";
}

} // namespace
