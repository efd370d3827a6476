// Words that shrink to fit their rectangle: a list as long as someone else
// makes it must not run over the controls below it.
#include "engine/render/Canvas2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

bool HaveFont() { return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

std::string Names(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\n\nDonor " + std::to_string(i);
    return text;
}

TEST(TextFit, ShrinksOnlyWhatRunsPastTheBottomAndNeverBelowTheSmallest) {
    if (!HaveFont()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Engine::Canvas2D canvas;
    const float width = 540.0f, height = 220.0f;
    EXPECT_FLOAT_EQ(canvas.FitTextHeight(Names(3), width, height, 20.0f, 10.0f), 20.0f) << "fits as it is";
    const float shrunk = canvas.FitTextHeight(Names(9), width, height, 20.0f, 10.0f);
    EXPECT_LT(shrunk, 20.0f);
    EXPECT_GE(shrunk, 10.0f);
    EXPECT_LE(canvas.MeasureText(Names(9), shrunk).y, height) << "the shrunk list fits";
    EXPECT_GT(canvas.MeasureText(Names(9), shrunk + 1.0f).y, height) << "and is no smaller than it must be";
    EXPECT_FLOAT_EQ(canvas.FitTextHeight(Names(200), width, height, 20.0f, 10.0f), 10.0f) << "the smallest, past the edge";
}

} // namespace
