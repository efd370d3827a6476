// The UI's elements become HUD drawing: pictures where their rectangles are,
// words inside their boxes, greyed buttons that cannot be tapped.
#include "engine/render/Canvas2D.h"
#include "engine/gl/UiDrawing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include "tests/engine/ui/UiFixture.h"

#include <filesystem>

using namespace Engine;

namespace {

// Starts inside out, so the first vertex taken in replaces both corners; a batch without vertices
// would leave min above max.
struct Extent {
    Vector2 min{1e9f}, max{-1e9f};
};

// A batch is only a range, firstVertex and vertexCount, into the canvas's one shared vertex list.
// at() throws for a batch that isn't there, so a wrong index fails the test instead of reading
// past the end.
Extent ExtentOf(const Canvas2D& canvas, size_t batch) {
    Extent e;
    const Canvas2D::Batch& b = canvas.Batches().at(batch);
    for (size_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
        e.min = glm::min(e.min, canvas.Vertices()[i].position);
        e.max = glm::max(e.max, canvas.Vertices()[i].position);
    }
    return e;
}

class UiDrawing : public UiTest::UiFixture {};

} // namespace

TEST_F(UiDrawing, ImagesDrawWhereTheirRectanglesAreBackToFront) {
    auto picture = Texture::Solid(2, 1, 0, 255, 0);
    SceneObject& panel = Element("Panel", {0, 0}, {400, 200});
    panel.FindComponent<Image>()->color = {0, 0, 0, 0.5f};
    SceneObject& icon = Element("Icon", {0, 0}, {100, 100}, &panel);
    icon.FindComponent<Image>()->sprite = Ref<Texture>(picture.get());
    icon.FindComponent<Image>()->preserveAspect = true;

    Canvas2D canvas;
    DrawUi(world.Service<UiService>(), canvas);
    ASSERT_EQ(canvas.Batches().size(), 2u);
    EXPECT_EQ(canvas.Batches()[0].texture, nullptr) << "the panel, a plain colour, first";
    EXPECT_EQ(canvas.Batches()[1].texture, picture.get()) << "its child on top";
    const Extent p = ExtentOf(canvas, 0), i = ExtentOf(canvas, 1);
    // Element's rectangle is centred on its position, so a 400 by 200 panel at the origin reaches
    // 200 and 100 to either side.
    EXPECT_EQ(p.min, UiTest::Screen(-200, -100));
    EXPECT_EQ(p.max, UiTest::Screen(200, 100));
    // The 100 by 100 box keeps its full width and the height becomes 100 / 2 = 50, hence -25 to
    // 25.
    EXPECT_EQ(i.min, UiTest::Screen(-50, -25)) << "a 2:1 sprite keeps its aspect";
    EXPECT_EQ(i.max, UiTest::Screen(50, 25));
}

TEST_F(UiDrawing, WordsWrapInsideTheirBoxAtTheirAlignmentAndLockedButtonsAreGrey) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    SceneObject& note = Element("Note", {0, 0}, {200, 300}, nullptr, false);
    auto& text = note.AddComponent<Text>();
    text.fontSize = 20;
    text.alignment = TextAnchor::UpperCenter;
    // The accented letters are UTF-8 bytes. A hex escape runs on through any hex digit after it,
    // so the letter that follows must not be one of a to f.
    text.SetText("La puerta del s\xc3\xb3tano est\xc3\xa1 cerrada. Busca la llave antes de que anochezca.");
    SceneObject& button = Element("Locked", {0, -250}, {100, 40});
    button.AddComponent<Button>().interactable = false;
    button.FindComponent<Image>()->color = {1, 1, 1, 1};

    Canvas2D canvas;
    DrawUi(world.Service<UiService>(), canvas);
    ASSERT_EQ(canvas.Batches().size(), 2u);
    const Extent words = ExtentOf(canvas, 0);
    EXPECT_GE(words.min.x, UiTest::Screen(-100, 0).x - 1.0f);
    EXPECT_LE(words.max.x, UiTest::Screen(100, 0).x + 1.0f) << "wrapped to the box's width";
    EXPECT_LE(words.max.y, UiTest::Screen(0, 150).y) << "starts at the top";
    // Screen y grows upwards, so later lines lie lower: the words must reach more than three font
    // sizes, 60 units, below the box's top.
    EXPECT_LT(words.min.y, UiTest::Screen(0, 150).y - 3 * 20.0f) << "several lines";
    EXPECT_NEAR((words.min.x + words.max.x) * 0.5f, 640.0f, 10.0f) << "centred";
    // The button's image was set to opaque white, so anything below 1 here comes from its not
    // being interactable.
    const Color grey = canvas.Vertices()[canvas.Batches()[1].firstVertex].color;
    EXPECT_LT(grey.r, 1.0f);
    EXPECT_LT(grey.a, 1.0f);
}
