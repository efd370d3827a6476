// The HUD drawing list and its text, without a window.
#include "engine/render/Canvas2D.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine;

namespace {

// These tests draw into a canvas and read back its batches and vertices, so geometry is checked as
// plain numbers. The decoding test needs no canvas: it compares code points directly. Draws
// accumulate in a canvas, so a check that counts or measures one draw has to call Clear() first.
// The text test depends on the font at this path and is skipped when it is absent.
bool HaveFont() { return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

} // namespace

// Malformed input yields one U+FFFD per rejected byte, not one per sequence: the surrogate ED A0
// 80 gives three, the overlong C0 AF two.
TEST(Utf8, DecodesSpanishAndTypographyAndReplacesBrokenBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::u32string expected;
    };
    // Literals are split where a hex digit follows an escape: "\xbfD" would be read as one
    // oversized escape.
    const Case cases[] = {
        {"plain", "Hola", U"Hola"},
        {"accents and tilde", "\xc2\xbf" "D\xc3\xb3nde est\xc3\xa1 el ni\xc3\xb1o?", U"¿Dónde está el niño?"},
        {"dash and ellipsis", "a\xe2\x80\x94" "b\xe2\x80\xa6", U"a—b…"},
        {"four bytes", "\xf0\x9f\x91\x81", U"\U0001F441"},
        {"cut off at the end", "ab\xc3", U"ab\uFFFD"},
        {"stray continuation", "a\x80" "b", U"a\uFFFDb"},
        {"overlong slash", "\xc0\xaf", U"\uFFFD\uFFFD"},
        {"surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.what;
}

TEST(Canvas2D, RectanglesAndImagesKeepTheirOrderAndShareBatchesByPicture) {
    Canvas2D canvas;
    auto picture = Texture::Solid(40, 20, 255, 0, 0);
    canvas.FillRect({10, 20, 100, 50}, {0, 0, 0, 0.5f});
    canvas.FillRect({0, 0, 5, 5}, {1, 1, 1, 1});
    canvas.DrawImageKeepAspect({0, 0, 100, 100}, *picture);
    // The two fills differ in colour yet share a batch; the change of texture starts the second.
    ASSERT_EQ(canvas.Batches().size(), 2u);
    EXPECT_EQ(canvas.Batches()[0].vertexCount, 12u) << "two plain rectangles in one batch";
    EXPECT_EQ(canvas.Batches()[1].texture, picture.get());

    // A 2:1 picture in a square keeps its aspect: 100 x 50, centred vertically.
    const auto& v = canvas.Vertices();
    // All batches share one vertex array, so the image's six vertices (two triangles) start at its
    // batch's offset, here 12.
    const size_t first = canvas.Batches()[1].firstVertex;
    float lowY = 1e9f, highY = -1e9f, lowX = 1e9f, highX = -1e9f;
    for (size_t i = first; i < first + 6; ++i) {
        lowY = std::min(lowY, v[i].position.y);
        highY = std::max(highY, v[i].position.y);
        lowX = std::min(lowX, v[i].position.x);
        highX = std::max(highX, v[i].position.x);
    }
    // The scale is min(100/40, 100/20) = 2.5; the 50 units of height left over split into 25 above
    // and 25 below.
    EXPECT_FLOAT_EQ(highX - lowX, 100.0f);
    EXPECT_FLOAT_EQ(lowY, 25.0f);
    EXPECT_FLOAT_EQ(highY, 75.0f);

    canvas.Clear();
    EXPECT_TRUE(canvas.Empty());
}

TEST(Canvas2D, TextIsLaidOutWithTheSystemFontInSpanishToo) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    Canvas2D canvas;
    const Vector2 hello = canvas.MeasureText("Hola", 20);
    const Vector2 longer = canvas.MeasureText("Hola, \xc2\xbf" "qu\xc3\xa9 tal?", 20);
    const Vector2 bigger = canvas.MeasureText("Hola", 40);
    const Vector2 twoLines = canvas.MeasureText("Hola\nHola", 20);
    EXPECT_GT(hello.x, 20.0f);
    EXPECT_GT(longer.x, hello.x);
    EXPECT_NEAR(bigger.x, hello.x * 2.0f, hello.x * 0.1f);
    // Width is that of the widest line, not the sum of the lines.
    EXPECT_FLOAT_EQ(twoLines.x, hello.x);
    EXPECT_NEAR(twoLines.y, hello.y * 2.0f, 0.01f);

    // Every Spanish letter draws one glyph.
    for (const char* letter : {"\xc3\xb1", "\xc3\x91", "\xc3\xa1", "\xc3\xa9", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xbc", "\xc2\xa1"}) {
        canvas.Clear();
        canvas.DrawText(letter, {0, 0}, 30, {});
        ASSERT_EQ(canvas.Batches().size(), 1u) << letter;
        // Six vertices make one quad; a two-byte letter drawn as two glyphs would give 12.
        EXPECT_EQ(canvas.Vertices().size(), 6u) << letter;
    }

    // Centred text straddles its anchor.
    canvas.Clear();
    canvas.DrawText("Centro", {500, 100}, 24, {}, TextAlign::Center);
    float lowX = 1e9f, highX = -1e9f;
    for (const auto& vertex : canvas.Vertices()) {
        lowX = std::min(lowX, vertex.position.x);
        highX = std::max(highX, vertex.position.x);
    }
    EXPECT_LT(lowX, 500.0f);
    EXPECT_GT(highX, 500.0f);
    // Glyph quads need not fill the advance width exactly, so their midpoint may sit slightly off
    // the anchor.
    EXPECT_NEAR((lowX + highX) * 0.5f, 500.0f, 3.0f);
}
