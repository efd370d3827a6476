// Rectangle geometry: anchors, pivot, size, canvas scaling, the transform
// agreeing with the rectangle, and screen points mapped into a rectangle.
#include "tests/engine/ui/UiFixture.h"

#include <cmath>

using Engine::RectTransform;
using Engine::UiRect;
using Engine::Vector2;
using Engine::Vector3;
namespace RTU = Engine::RectTransformUtility;

namespace {

// Compares the lower left corner and the size, since y grows upwards. A small tolerance is used
// because the results come from scaled float arithmetic. Failures are reported at the lines in
// here, so looping callers name their case with SCOPED_TRACE.
void ExpectRect(const UiRect& r, Vector2 min, Vector2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

class RectTransformTest : public UiTest::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleOnTheScreen) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Vector2 screenMin, screenSize;
    };
    // The size is the anchors' span of the parent plus sizeDelta, and the corner is the anchored
    // point plus the position minus pivot times size. Stretched with a margin: 1280 - 20 = 1260
    // wide, starting at 640 - 630 = 10. Top right: 1280 - 5 - 40 = 1235 and 720 - 5 - 30 = 685.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335}, {100, 50}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {1260, 700}},
        {"top right, pivot at the corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 30}, {1235, 685}, {40, 30}},
        {"stretched across, pivot at the bottom", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {0, 80}, {0, 360}, {1280, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = Element(c.name, {0, 0}, {0, 0});
        auto& rect = *o.FindComponent<RectTransform>();
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.position;
        rect.sizeDelta = c.size;
        // No Frame is run between changing the fields and this call, so WorldRect has to work from
        // their current values.
        ExpectRect(rect.WorldRect(), c.screenMin, c.screenSize);
    }
}

TEST_F(RectTransformTest, ChildrenAreLaidOutInsideTheirParent) {
    auto& panel = Element("Panel", {0, 0}, {400, 200});
    auto& fill = Element("Fill", {0, 0}, {-10, -10}, &panel);
    auto& fillRect = *fill.FindComponent<RectTransform>();
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {0.5f, 1};
    // The panel's lower left corner is at (440, 260). The fill takes half of its 400 width and all
    // of its 200 height, each less 10, which gives 190 by 190. Half of that margin falls on each
    // side, hence (445, 265).
    ExpectRect(fillRect.WorldRect(), {445, 265}, {190, 190});
    EXPECT_NEAR(fillRect.Rect().Width(), 190.0f, 1e-4f);
}

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    using Mode = Engine::ScreenMatchMode;
    struct Case {
        Vector2 screen;
        Mode mode;
        float match;
        float scale;
    };
    // Expand takes the smaller of width / 1280 and height / 720, so the whole reference area fits:
    // 800 by 480 gives 0.625 and about 0.667, and 0.625 wins. The other mode blends the two ratios
    // by their logarithms. With ratios 1 and 2, halfway is the square root of 2, not 1.5.
    const Case cases[] = {
        {{1280, 720}, Mode::Expand, 0.5f, 1.0f},
        {{2560, 1440}, Mode::Expand, 0.5f, 2.0f},
        {{1280, 1440}, Mode::Expand, 0.5f, 1.0f},       // the width is the tighter side
        {{300, 900}, Mode::Expand, 0.5f, 300.0f / 1280}, // portrait: the whole width stays on screen
        {{800, 480}, Mode::Expand, 0.5f, 0.625f},
        {{1280, 1440}, Mode::MatchWidthOrHeight, 0.0f, 1.0f},          // follows the width
        {{1280, 1440}, Mode::MatchWidthOrHeight, 1.0f, 2.0f},          // follows the height
        {{1280, 1440}, Mode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)}, // halfway in log space
    };
    auto& o = Element("Corner", {10, 20}, {100, 50});
    auto& rect = *o.FindComponent<RectTransform>();
    // With anchors and pivot all in the bottom left corner, the screen's shape drops out of the
    // position, and the expected rectangle is simply the reference one times the scale.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        // The new screen size and canvas settings are read back without a Frame, so the scale has
        // to be worked out from their present values.
        Engine::Input::SetScreenSize(c.screen);
        canvas->screenMatchMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
        ExpectRect(rect.WorldRect(), Vector2(10, 20) * c.scale, Vector2(100, 50) * c.scale);
    }
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheRectangleAndBack) {
    Engine::Input::SetScreenSize({2560, 1440}); // scale 2: screen pixels and reference units differ
    auto& o = Element("Background", {0, 0}, {100, 100});
    Frame(); // the canvas follows the new screen size
    auto& rect = *o.FindComponent<RectTransform>();

    // The joystick puts its background under the finger by world position.
    o.GetTransform().SetPosition({300.0f, 500.0f, 0.0f});
    EXPECT_NEAR(rect.WorldRect().Center().x, 300.0f, 1e-3f);
    EXPECT_NEAR(rect.WorldRect().Center().y, 500.0f, 1e-3f);
    // Moving the transform is turned back into an anchored position: the distance from the screen
    // centre in pixels, divided by the scale. Here that is (300 - 1280) / 2 = -490 across and (500
    // - 720) / 2 = -110 up.
    EXPECT_NEAR(rect.anchoredPosition.x, (300.0f - 1280.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.y, (500.0f - 720.0f) / 2.0f, 1e-3f);

    rect.anchoredPosition = {10.0f, 0.0f};
    // Called for its effect, with the result dropped: reading the rectangle brings the transform
    // in line with the new anchored position before it is checked. Ten units at scale 2 put it 20
    // pixels right of the centre.
    rect.WorldRect();
    EXPECT_NEAR(o.GetTransform().Position().x, 1280.0f + 20.0f, 1e-3f);
    EXPECT_NEAR(o.GetTransform().Position().y, 720.0f, 1e-3f);
}

// The joystick's group is hidden before its background ever came to life;
// the background is moved under the finger and then shown.
TEST_F(RectTransformTest, AMoveMadeWhileHiddenSurvivesComingToLife) {
    auto& group = Element("Joystick", {0, 0}, {0, 0}, nullptr, false);
    // Hidden before the child is created, so the background has not been active by the time it is
    // moved.
    group.SetActive(false);
    auto& background = Element("Background", {-400, -200}, {100, 100}, &group);
    Down({300.0f, 500.0f}); // the press that shows the joystick lays the canvas out first
    Frame();
    background.GetTransform().SetPosition({300.0f, 500.0f, 0.0f});
    group.SetActive(true);
    Frame();
    auto& rect = *background.FindComponent<RectTransform>();
    EXPECT_NEAR(rect.WorldRect().Center().x, 300.0f, 1e-3f);
    EXPECT_NEAR(rect.WorldRect().Center().y, 500.0f, 1e-3f);
    // The move wins over the position given at creation: the result is -340, where an overwritten
    // move would leave -400.
    EXPECT_NEAR(rect.anchoredPosition.x, 300.0f - 640.0f, 1e-3f);

    // Without a move, a hidden rectangle still comes to life at its anchors.
    auto& other = Element("Other", {-400, -200}, {100, 100}, &group);
    group.SetActive(false);
    // Lifts the finger that was put down earlier in the test.
    Up({300.0f, 500.0f});
    Frame();
    group.SetActive(true);
    Frame();
    EXPECT_NEAR(other.FindComponent<RectTransform>()->WorldRect().Center().x, 640.0f - 400.0f, 1e-3f);
}

TEST_F(RectTransformTest, ScreenPointMapsToThePlaneRelativeToACentredPivot) {
    Engine::Input::SetScreenSize({2560, 1440});
    auto& o = Element("Background", {0, 0}, {200, 200});
    auto& rect = *o.FindComponent<RectTransform>();
    // The canvas has to take up the new screen size first, or the world position set next would be
    // converted with the old scale.
    Frame();
    o.GetTransform().SetPosition({600.0f, 600.0f, 0.0f});

    struct Case {
        Vector2 screen, local;
    };
    // Each expected value is the distance from (600, 600) in pixels, divided by the scale of 2.
    // For example, (600, 500) is 100 pixels below the pivot, so y is -50.
    const Case cases[] = {
        {{600, 600}, {0, 0}},
        {{800, 600}, {100, 0}},    // the right edge: 200 pixels are 100 units at scale 2
        {{600, 500}, {0, -50}},
        {{1600, 600}, {500, 0}},   // far outside still maps: the plane is unbounded
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the case expecting (0, 0) fails if the output is never written.
        Vector2 local{-1.0f};
        ASSERT_TRUE(RTU::ScreenPointToLocalPointInRectangle(rect, c.screen, {}, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
    }
    // At scale 2 the 200-unit square covers 400 to 800 pixels on both axes. The first point is 10
    // pixels inside two edges, the second 10 pixels beyond the right one. Unlike the mapping
    // above, this test does stop at the edges.
    EXPECT_TRUE(RTU::RectangleContainsScreenPoint(rect, {790, 410}));
    EXPECT_FALSE(RTU::RectangleContainsScreenPoint(rect, {810, 600}));
}

TEST_F(RectTransformTest, ScreenPointThatCannotBeMappedReportsFailureAndLeavesTheOutput) {
    auto& o = Element("Background", {0, 0}, {200, 200});
    auto& rect = *o.FindComponent<RectTransform>();
    const Vector2 untouched{7.0f, 7.0f};

    o.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f}); // edge-on to the screen
    // Not reset between the two attempts, so the second check also depends on the first having
    // left it alone.
    Vector2 local = untouched;
    EXPECT_FALSE(RTU::ScreenPointToLocalPointInRectangle(rect, {640, 360}, {}, local));
    EXPECT_EQ(local, untouched);

    // The rotation is undone first, so that the zero scale alone causes the second failure. A
    // width squeezed to nothing cannot be mapped back to a local x.
    o.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    o.GetTransform().SetLocalScale({0.0f, 1.0f, 1.0f}); // collapsed
    EXPECT_FALSE(RTU::ScreenPointToLocalPointInRectangle(rect, {640, 360}, {}, local));
    EXPECT_EQ(local, untouched);
}

TEST_F(RectTransformTest, TapStepsFindTheCentreOfAShownElement) {
    auto& o = Element("Button", {100, -60}, {80, 40});
    auto at = Engine::Input::ScreenPointOf(o);
    ASSERT_TRUE(at.has_value());
    // The centre is the screen centre plus the element's position: 640 + 100 = 740 and 360 - 60 =
    // 300.
    EXPECT_NEAR(at->x, 740.0f, 1e-3f);
    EXPECT_NEAR(at->y, 300.0f, 1e-3f);

    // An inactive element and an object without a rectangle both give no point, so a caller has to
    // check the result before using it.
    o.SetActive(false);
    EXPECT_FALSE(Engine::Input::ScreenPointOf(o).has_value());
    EXPECT_FALSE(Engine::Input::ScreenPointOf(world.CreateObject("NotUi")).has_value());
}

} // namespace
