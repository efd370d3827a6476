// Buttons, sliders, toggles, texts and images as the player and the
// settings panel use them.
#include "tests/engine/ui/UiFixture.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <cmath>

namespace UiTest {
// A target for calls wired in the scene.
class WiredTarget final : public Engine::Component {
public:
    int hits = 0;
    std::vector<float> floats;
    std::vector<bool> bools;
    void Hit() { ++hits; }
    void TakeFloat(float v) { floats.push_back(v); }
    void TakeBool(bool v) { bools.push_back(v); }
};
} // namespace UiTest

// These names are what Wire looks up, so a method has to be registered here before a test can wire
// it.
NODRETH_COMPONENT(UiTest::WiredTarget) {
    type.Method("Hit", &UiTest::WiredTarget::Hit);
    type.Method("TakeFloat", &UiTest::WiredTarget::TakeFloat);
    type.Method("TakeBool", &UiTest::WiredTarget::TakeBool);
}

using Engine::Button;
using Engine::Slider;
using Engine::Toggle;
using Engine::Vector2;
using UiTest::Screen;
using UiTest::WiredTarget;

namespace {

// Builds the kind of call a scene file would hold: a reference to the target plus a method found
// by its registered name. The string has to match a name given in the registration above, and the
// method's parameter has to fit the event: Hit for a click, TakeFloat for a slider, TakeBool for a
// toggle.
Engine::WiredCall Wire(WiredTarget& target, const char* method) {
    Engine::WiredCall call;
    call.target = Engine::Ref<Engine::Referable>(&target);
    call.method = Engine::TypeRegistry::Instance().Find<WiredTarget>()->FindMethod(method);
    return call;
}

class ControlsTest : public UiTest::UiFixture {
protected:
    // The press and the release both come before the single Frame, so a whole tap is handled in
    // one frame and the caller can check its effects straight away.
    void Tap(Vector2 at) {
        Down(at);
        Up(at);
        Frame();
    }
    // The base fixture is constructed before this member, so world already exists when the
    // initializer runs. The world holds the component and the test keeps only a reference.
    WiredTarget& target = world.CreateObject("Target").AddComponent<WiredTarget>();
};

TEST_F(ControlsTest, RemovingAllListenersOfAButtonKeepsTheWiredCalls) {
    auto& o = Element("InteractionButton", {0, 0}, {120, 60});
    auto& button = o.AddComponent<Button>();
    button.onClick.AddWired(Wire(target, "Hit"));
    int codeHits = 0;
    button.onClick.AddListener([&] { ++codeHits; });
    button.onClick.AddListener([&] { ++codeHits; });

    Tap(Screen(0, 0));
    EXPECT_EQ(target.hits, 1);
    EXPECT_EQ(codeHits, 2);

    // Only listeners added from code are dropped. The next tap raises target.hits from 1 to 2
    // while codeHits stays at 2.
    button.onClick.RemoveAllListeners();
    Tap(Screen(0, 0));
    EXPECT_EQ(target.hits, 2);
    EXPECT_EQ(codeHits, 2);

    // Both ways of clicking are tried on a button that must not respond: a tap while it is not
    // interactable, then a direct Press once its object is inactive as well. The count staying at
    // 2 covers both.
    button.interactable = false;
    Tap(Screen(0, 0));
    o.SetActive(false);
    button.Press();
    EXPECT_EQ(target.hits, 2);
}

TEST_F(ControlsTest, ATapStepOnAButtonByNameClicksIt) {
    auto& row = Element("Menu", {-300, 200}, {400, 100});
    auto& o = Element("Play", {100, 0}, {120, 60}, &row);
    o.AddComponent<Button>().onClick.AddWired(Wire(target, "Hit"));
    // The point has to include the parent's offset. Menu sits at -300 and Play at +100 inside it,
    // so the centre is 200 units left of the canvas centre and 200 above it: (440, 560) on a 1280
    // by 720 screen.
    const auto at = Engine::Input::ScreenPointOf(o);
    ASSERT_TRUE(at.has_value());
    Tap(*at);
    EXPECT_EQ(target.hits, 1);
}

TEST_F(ControlsTest, SliderValueIsClampedRoundedAndNotifiedOnlyWhenItChanges) {
    struct Case {
        const char* name;
        bool whole;
        float set;
        float value;
        bool notified;
    };
    // Every case starts from 40 with a range of 0 to 100. Ties go to the even neighbour, so 20.5
    // becomes 20 but 21.5 becomes 22; rounding halves upwards would fail the first of these.
    const Case cases[] = {
        {"inside the range", false, 20.5f, 20.5f, true},
        {"half rounds to even, down", true, 20.5f, 20.0f, true},
        {"half rounds to even, up", true, 21.5f, 22.0f, true},
        {"below a half", true, 20.49f, 20.0f, true},
        {"above the maximum", false, 150.0f, 100.0f, true},
        {"below the minimum", false, -3.0f, 0.0f, true},
        {"the value it already has", false, 40.0f, 40.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& slider = Element(c.name, {0, 0}, {200, 20}).AddComponent<Slider>();
        // The maximum has to be raised before the start value is set, because a fresh slider runs
        // from 0 to 1 and would clamp 40 down to 1.
        slider.SetMaxValue(100.0f);
        slider.SetWholeNumbers(c.whole);
        slider.SetValueWithoutNotify(40.0f);
        std::vector<float> heard;
        slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.value);
        // Comparing the whole list checks the number of notifications as well as their content.
        // Listeners get the value after clamping and rounding, not the one asked for: setting 150
        // is heard as 100.
        EXPECT_EQ(heard, c.notified ? std::vector<float>{c.value} : std::vector<float>{});
    }
}

TEST_F(ControlsTest, SettingBeforeSubscribingWritesNothingBack) {
    auto& slider = Element("SensX", {0, 0}, {200, 20}).AddComponent<Slider>();
    slider.SetMaxValue(100.0f);
    slider.SetValue(20.0f); // the settings panel shows the stored value first
    slider.onValueChanged.AddWired(Wire(target, "TakeFloat"));
    // Adding a listener does not replay the current value. If it did, merely opening a panel would
    // write the stored setting back, and target.floats would already hold 20 here.
    slider.onValueChanged.AddListener([&](float) {});
    EXPECT_TRUE(target.floats.empty());
    slider.SetValue(35.0f);
    EXPECT_EQ(target.floats, std::vector<float>{35.0f});
    slider.SetValueWithoutNotify(50.0f);
    EXPECT_EQ(target.floats.size(), 1u);
}

TEST_F(ControlsTest, DraggingTheSliderSetsItsValueAndMovesFillAndHandle) {
    auto& o = Element("Slider", {0, 0}, {200, 20});
    auto& slider = o.AddComponent<Slider>();
    // Fill starts with no size of its own: its width comes from the anchors that the slider moves.
    // The handle keeps its width of 10 and is shifted by its anchors.
    auto& fill = *Element("Fill", {0, 0}, {0, 0}, &o).FindComponent<Engine::RectTransform>();
    auto& handle = *Element("Handle", {0, 0}, {10, 20}, &o).FindComponent<Engine::RectTransform>();
    // Neither part catches pointers, so a press anywhere on the bar has the slider's own image as
    // its hit.
    fill.GetTransform().Object().FindComponent<Engine::Image>()->raycastTarget = false;
    handle.GetTransform().Object().FindComponent<Engine::Image>()->raycastTarget = false;
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.SetMaxValue(10.0f);
    slider.SetWholeNumbers(true);
    slider.onValueChanged.AddWired(Wire(target, "TakeFloat"));

    // The bar is 200 wide and centred, so the value is (x + 100) / 200 * 10 before rounding. At x
    // = 61 that gives 8.05, which rounds to the 8 already held, and at x = 500 it is clamped to
    // 10.
    Down(Screen(-50, 0));   // a quarter of the way: 2.5 rounds to 2
    Frame();
    MoveTo(Screen(60, 0));  // 8.0
    MoveTo(Screen(61, 0));  // still 8: no notification
    MoveTo(Screen(500, 0)); // far right: the maximum
    Up(Screen(500, 0));
    Frame();
    EXPECT_EQ(target.floats, (std::vector<float>{2.0f, 8.0f, 10.0f}));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 1.0f);
    // A value set from code moves the parts just as a drag does. Five out of ten puts the anchors
    // at 0.5 and the handle's centre in the middle of the bar, which is x = 640 on the screen.
    slider.SetValue(5.0f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);
    EXPECT_NEAR(handle.WorldRect().Center().x, 640.0f, 1e-3f);

    // The tap is on the far left end, which would give 0 if the slider still reacted, so an
    // unchanged 5 shows that the press was ignored.
    slider.interactable = false;
    Tap(Screen(-100, 0));
    EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
}

TEST_F(ControlsTest, ADesignerValueOutsideTheRangeShowsTheNearestAllowedOneQuietly) {
    auto& o = Element("Slider", {0, 0}, {200, 20});
    o.SetActive(false); // as the scene loader builds it: fields first, then life
    auto& slider = o.AddComponent<Slider>();
    // Writing through the field addresses goes round the setters, so 45 stays in place above the
    // maximum of 30 until activation brings it into range. The cast relies on both fields being
    // floats.
    const auto* type = Engine::TypeRegistry::Instance().Find<Slider>();
    *static_cast<float*>(type->FindField("maxValue")->address(slider)) = 30.0f;
    *static_cast<float*>(type->FindField("value")->address(slider)) = 45.0f;
    // Wired before activation, so that a notification sent while the value is corrected from 45 to
    // 30 would be caught.
    slider.onValueChanged.AddWired(Wire(target, "TakeFloat"));
    o.SetActive(true);
    EXPECT_FLOAT_EQ(slider.Value(), 30.0f);
    EXPECT_TRUE(target.floats.empty());
}

TEST_F(ControlsTest, ToggleFlipsOnTapAndNotifiesTheNewState) {
    auto& o = Element("Breathing", {0, 0}, {40, 40});
    auto& toggle = o.AddComponent<Toggle>();
    auto& mark = Element("Checkmark", {0, 0}, {30, 30}, &o);
    mark.FindComponent<Engine::Image>()->raycastTarget = false;
    toggle.graphic = mark.FindComponent<Engine::Image>();
    toggle.onValueChanged.AddWired(Wire(target, "TakeBool"));
    std::vector<bool> heard;
    toggle.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    // A new toggle starts switched on, which is why the first tap is expected to report false.
    ASSERT_TRUE(toggle.IsOn());
    Tap(Screen(0, 0));
    EXPECT_FALSE(toggle.IsOn());
    // The toggle shows its state by enabling or disabling the graphic component; the checkmark's
    // object is not what is checked here.
    EXPECT_FALSE(mark.FindComponent<Engine::Image>()->Enabled());
    toggle.SetIsOn(false); // no change, no notification
    toggle.SetIsOn(true);
    // This changes the state without being heard, so the lists end with true although the toggle
    // is now off. It also sets up the last check, where a tap that got through would turn it on.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_EQ(target.bools, (std::vector<bool>{false, true}));

    toggle.interactable = false;
    Tap(Screen(0, 0));
    EXPECT_FALSE(toggle.IsOn());
}

TEST_F(ControlsTest, SettingATextPutsItInTheTrace) {
    // Capturing starts before the texts are set, so both calls fall within it.
    Engine::Trace::Capture trace;
    auto& panel = Element("Panel", {0, 0}, {400, 100});
    auto& text = Element("Message", {0, 0}, {400, 100}, &panel, false).AddComponent<Engine::Text>();
    text.SetText("The door is locked");
    // Setting the same text again still adds a line: the trace records each call, not each change.
    text.SetText("The door is locked");
    const auto lines = trace.Of("text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["object"], "Canvas/Panel/Message");
    EXPECT_EQ(lines[0]["text"], "The door is locked");
    EXPECT_EQ(text.GetText(), "The door is locked");
}

TEST_F(ControlsTest, KeepingTheAspectFitsTheSpriteInsideItsRectangle) {
    Engine::Image& image = Element("ItemImage", {0, 0}, {100, 100}).AddComponent<Engine::Image>();
    const auto wide = Engine::Texture::Solid(200, 100, 255, 255, 255);
    const auto tall = Engine::Texture::Solid(50, 100, 255, 255, 255);
    const Engine::UiRect square{{0, 0}, {100, 100}};
    struct Case {
        std::shared_ptr<Engine::Texture> sprite;
        bool keep;
        Engine::UiRect drawn;
    };
    // The sprite is scaled by the smaller of the two side ratios and centred. For 200 by 100 in a
    // square of 100 the scale is 0.5, giving 100 by 50 with 25 left below and above. The 50 by 100
    // sprite keeps its size and gets 25 on each side. With no sprite there is no aspect to keep,
    // so the full rectangle is used.
    const Case cases[] = {
        {wide, false, square},
        {wide, true, {{0, 25}, {100, 50}}},
        {tall, true, {{25, 0}, {50, 100}}},
        {nullptr, true, square},
    };
    for (const Case& c : cases) {
        image.sprite = c.sprite.get();
        image.preserveAspect = c.keep;
        const Engine::UiRect r = image.DrawRect(square);
        EXPECT_EQ(r.min, c.drawn.min);
        EXPECT_EQ(r.size, c.drawn.size);
    }
}

TEST_F(ControlsTest, TheRendererSeesShownElementsBackToFrontWithTheirState) {
    auto& hudObject = world.CreateObject("Hud");
    hudObject.AddComponent<Engine::RectTransform>();
    // Fade is created before Panel yet has to be drawn last, so the order can only come from the
    // canvas sort order.
    hudObject.AddComponent<Engine::Canvas>().sortOrder = 5;
    auto& fade = Element("Fade", {0, 0}, {1280, 720}, &hudObject);
    fade.FindComponent<Engine::Image>()->color = {0, 0, 0, 0.5f};

    auto& panel = Element("Panel", {0, 0}, {400, 300});
    auto& label = Element("Label", {0, 100}, {300, 40}, &panel, false);
    label.AddComponent<Engine::Text>().SetText("Settings");
    auto& sens = Element("Sens", {0, 0}, {200, 20}, &panel);
    sens.AddComponent<Slider>().SetValue(0.25f);
    // Two reasons to be left out of the drawing: Hidden has an image but is inactive, while Empty
    // is active but has neither image nor text.
    Element("Hidden", {0, 0}, {10, 10}, &panel).SetActive(false);
    Element("Empty", {0, 0}, {10, 10}, &panel, false);

    std::vector<std::string> order;
    world.Service<Engine::UiService>().ForEachDrawn([&](const Engine::UiDrawItem& item) {
        order.push_back(item.object->Name());
        if (item.object == &sens) {
            // A failed ASSERT inside this lambda returns from the lambda only, so the walk goes on
            // with the next item. It also requires the lambda to return void.
            ASSERT_NE(item.slider, nullptr);
            EXPECT_FLOAT_EQ(item.slider->NormalizedValue(), 0.25f);
        }
        if (item.object == &label) {
            ASSERT_NE(item.text, nullptr);
            EXPECT_EQ(item.text->GetText(), "Settings");
            // The label's centre is 100 above the screen centre, at (640, 460). Taking off half of
            // 300 by 40 gives (490, 440).
            EXPECT_EQ(item.rect.min, Vector2(490, 440));
        }
        if (item.object == &fade) {
            EXPECT_FLOAT_EQ(item.image->color.a, 0.5f);
        }
    });
    // Within a canvas a parent comes before its children, and siblings follow the order in which
    // they were created.
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Label", "Sens", "Fade"}));
}

} // namespace
