// The floating joystick's use of the toolkit: the background jumps to the
// finger by world position, and drags are read in its local plane.
#include "tests/engine/ui/UiFixture.h"

#include "engine/math/Math.h"

using Engine::RectTransform;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// A cut-down joystick area: moves the background under the finger, then
// turns drags into a vector across the background and places the knob.
class StickArea final : public Engine::Component {
public:
    Engine::Ref<RectTransform> background;
    Engine::Ref<RectTransform> knob;
    Vector2 vector{0.0f};
    int unmapped = 0;

    void OnPointerDown(const Engine::PointerEvent& e) override {
        background->GetTransform().SetPosition(Vector3(e.position, 0.0f));
    }
    void OnDrag(const Engine::PointerEvent& e) override {
        Vector2 p;
        if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*background, e.position,
                                                                              e.pressEventCamera, p)) {
            ++unmapped;
            return;
        }
        const Vector2 size = background->sizeDelta;
        vector = p / size;
        if (glm::length(vector) > 1.0f) vector = glm::normalize(vector);
        knob->anchoredPosition = vector * (size / 2.0f);
    }
};

class FloatingJoystickTest : public UiTest::UiFixture {};

TEST_F(FloatingJoystickTest, TheBackgroundLandsUnderTheFingerAndDragsAreMeasuredFromItsCentre) {
    Engine::Input::SetScreenSize({2560.0f, 1440.0f}); // scale 2: pixels are not reference units
    auto& area = Element("JoystickArea", {0, 0}, {0, 0});
    auto& areaRect = *area.FindComponent<RectTransform>();
    areaRect.anchorMin = {0, 0};
    areaRect.anchorMax = {0.5f, 1};
    auto& stick = area.AddComponent<StickArea>();
    auto& group = Element("Joystick", {0, 0}, {0, 0}, &area, false);
    auto& bg = Element("Background", {0, 0}, {200, 200}, &group);
    bg.FindComponent<Engine::Image>()->raycastTarget = false;
    auto& knob = Element("Knob", {0, 0}, {60, 60}, &bg);
    knob.FindComponent<Engine::Image>()->raycastTarget = false;
    stick.background = bg.FindComponent<RectTransform>();
    stick.knob = knob.FindComponent<RectTransform>();
    Frame();

    Down({500.0f, 400.0f});
    Frame();
    EXPECT_EQ(bg.FindComponent<RectTransform>()->WorldRect().Center(), Vector2(500.0f, 400.0f));
    EXPECT_EQ(stick.vector, Vector2(0.0f));

    MoveTo({700.0f, 400.0f}); // the background's right edge: 100 units at scale 2
    Frame();
    EXPECT_NEAR(stick.vector.x, 0.5f, 1e-5f);
    EXPECT_NEAR(stick.vector.y, 0.0f, 1e-5f);
    // A quarter of the width from the centre, on the screen too.
    EXPECT_NEAR(knob.FindComponent<RectTransform>()->WorldRect().Center().x, 500.0f + 100.0f, 1e-3f);

    MoveTo({500.0f, 4000.0f}); // far above: length stays 1, knob on the edge
    Frame();
    EXPECT_NEAR(stick.vector.y, 1.0f, 1e-5f);
    EXPECT_NEAR(knob.FindComponent<RectTransform>()->WorldRect().Center().y, 400.0f + 200.0f, 1e-3f);
    EXPECT_EQ(stick.unmapped, 0);
}

} // namespace
