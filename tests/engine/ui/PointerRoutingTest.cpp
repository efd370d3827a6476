// Pointer routing: who gets down, drag, up, click and end of drag, per finger.
#include "tests/engine/ui/UiFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"

#include <stdexcept>

using Engine::Image;
using Engine::Vector2;
using UiTest::PointerRecorder;
using UiTest::Screen;

namespace {

// The tests share one pattern: make the pointer calls, run Frame, then read what each recorder
// got. Calls without a finger number use the fixture's default finger.
class PointerRoutingTest : public UiTest::UiFixture {};

TEST_F(PointerRoutingTest, DownGoesToTheTopmostElementThatAcceptsPointers) {
    auto& back = Element("Back", {0, 0}, {400, 400});
    auto& front = Element("Front", {50, 0}, {100, 100});       // later sibling: drawn over Back
    auto& glass = Element("Glass", {-50, 0}, {100, 100});      // on top, but lets pointers through
    glass.FindComponent<Image>()->raycastTarget = false;
    auto& backRec = back.AddComponent<PointerRecorder>();
    auto& frontRec = front.AddComponent<PointerRecorder>();
    auto& glassRec = glass.AddComponent<PointerRecorder>();

    // This point lies inside both Back and Front but outside Glass, which covers x from -100 to 0.
    // Back must hear nothing: a press goes to one element and is not passed on to those beneath
    // it.
    Down(Screen(50, 0));
    Up(Screen(50, 0));
    Frame();
    EXPECT_EQ(frontRec.Hooks(), (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(backRec.got.empty());

    // The glass has a handler, so it takes pointers itself despite its image.
    Down(Screen(-50, 0));
    Frame();
    EXPECT_EQ(glassRec.Hooks(), (std::vector<std::string>{"down"}));
    Up(Screen(-50, 0));
    Frame();

    // Outside everything but the back panel.
    Down(Screen(150, 150));
    Frame();
    // The list is asserted before got[0] is read, because a failed ASSERT leaves the test and an
    // empty list is never indexed.
    ASSERT_EQ(backRec.Hooks(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(backRec.got[0].event.position, Screen(150, 150));
    EXPECT_FALSE(backRec.got[0].event.pressEventCamera.IsValid()); // overlays are drawn by no camera
}

TEST_F(PointerRoutingTest, AGraphicWithoutAHandlerPassesThePressToItsNearestHandlingParent) {
    auto& area = Element("JoystickArea", {0, 0}, {600, 600});
    auto& areaRec = area.AddComponent<PointerRecorder>();
    auto& knob = Element("Knob", {0, 0}, {50, 50}, &area);
    auto& label = Element("Label", {200, 0}, {50, 50}, &area, false);
    label.AddComponent<Engine::Text>();

    Down(Screen(0, 0));
    Frame();
    ASSERT_EQ(areaRec.Hooks(), (std::vector<std::string>{"down"}));
    // The event names two objects: pointerPress is the one whose handlers are called, and hit is
    // the graphic that was actually touched.
    EXPECT_EQ(areaRec.got[0].event.pointerPress, &area);
    EXPECT_EQ(areaRec.got[0].event.hit, &knob);
    Up(Screen(0, 0));
    // A second finger goes down in the same frame in which the first lifts, so the area hears the
    // end of the first press before this down. That is why the checks below look at the last
    // entry. The label has no image, so its text alone makes it touchable.
    Down(Screen(200, 0), 1);
    Frame();
    EXPECT_EQ(areaRec.got.back().hook, "down");
    EXPECT_EQ(areaRec.got.back().event.hit, &label);

    // A sibling canvas on a higher sort order covers the area.
    auto& overlayObject = world.CreateObject("Overlay");
    overlayObject.AddComponent<Engine::RectTransform>();
    overlayObject.AddComponent<Engine::Canvas>().sortOrder = 10;
    // With no size of its own and anchors from corner to corner, the fade covers its whole canvas.
    auto& fade = Element("Fade", {0, 0}, {-0.0f, 0.0f}, &overlayObject);
    auto& fadeRect = *fade.FindComponent<Engine::RectTransform>();
    fadeRect.anchorMin = {0, 0};
    fadeRect.anchorMax = {1, 1};
    auto& fadeRec = fade.AddComponent<PointerRecorder>();
    // The same point reached the knob earlier. Now the canvas with sort order 10 wins, although
    // finger 1 is still held on the area.
    Down(Screen(0, 0), 2);
    Frame();
    EXPECT_EQ(fadeRec.Hooks(), (std::vector<std::string>{"down"}));
}

TEST_F(PointerRoutingTest, DragAndEndOfDragGoToTheElementPressedWhereverThePointerGoes) {
    auto& left = Element("Left", {-200, 0}, {100, 100});
    auto& right = Element("Right", {200, 0}, {100, 100});
    auto& leftRec = left.AddComponent<PointerRecorder>();
    auto& rightRec = right.AddComponent<PointerRecorder>();

    Down(Screen(-200, 0));
    MoveTo(Screen(-190, 0));
    MoveTo(Screen(-185, 0)); // two moves in one frame: two drags
    Frame();
    MoveTo(Screen(200, 0));  // over the other element now
    Frame();
    Up(Screen(200, 0));
    Frame();

    // The release is over Right, so there is an up and an endDrag but no click. The end of the
    // drag comes after the up.
    EXPECT_EQ(leftRec.Hooks(), (std::vector<std::string>{"down", "drag", "drag", "drag", "up", "endDrag"}));
    EXPECT_TRUE(rightRec.got.empty());
    // The delta is measured from the previous move, not from the press: going from -190 to -185
    // gives 5, where the distance from the press would be 15. The press position stays fixed
    // throughout.
    EXPECT_EQ(leftRec.got[1].event.delta, Vector2(10, 0));
    EXPECT_EQ(leftRec.got[2].event.delta, Vector2(5, 0));
    EXPECT_EQ(leftRec.got[3].event.position, Screen(200, 0));
    EXPECT_EQ(leftRec.got[3].event.pressPosition, Screen(-200, 0));
}

TEST_F(PointerRoutingTest, ClickNeedsTheReleaseOverThePressedElement) {
    auto& button = Element("Button", {0, 0}, {100, 100});
    auto& rec = button.AddComponent<PointerRecorder>();

    Down(Screen(0, 0));
    MoveTo(Screen(30, 0));
    Up(Screen(30, 0)); // dragged a little but released over it
    Frame();
    // A drag does not rule out a click; what counts is where the finger lifts. The order is fixed
    // as up, click, endDrag.
    EXPECT_EQ(rec.Hooks(), (std::vector<std::string>{"down", "drag", "up", "click", "endDrag"}));

    rec.got.clear();
    Down(Screen(0, 0));
    Up(Screen(300, 0)); // slid off: the up moves the pointer first, then no click
    Frame();
    EXPECT_EQ(rec.Hooks(), (std::vector<std::string>{"down", "drag", "up", "endDrag"}));

    rec.got.clear();
    Down(Screen(0, 0));
    MoveTo(Screen(0, 0)); // a move that goes nowhere is no drag
    Up(Screen(0, 0));
    Frame();
    // No drag was sent, so no endDrag follows either.
    EXPECT_EQ(rec.Hooks(), (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(PointerRoutingTest, TwoFingersAtOnceEachKeepTheirOwnElement) {
    auto& stick = Element("Stick", {-300, 0}, {300, 300});
    auto& look = Element("Look", {300, 0}, {300, 300});
    auto& stickRec = stick.AddComponent<PointerRecorder>();
    auto& lookRec = look.AddComponent<PointerRecorder>();

    // The finger numbers are neither consecutive nor start at zero, so presses have to be looked
    // up by number and not used as positions in a list.
    Down(Screen(-300, 0), 3);
    Down(Screen(300, 0), 7);
    Frame();
    MoveTo(Screen(-280, 10), 3);
    MoveTo(Screen(330, 0), 7);
    Frame();
    Up(Screen(330, 0), 7); // the look finger lifts first; the stick finger keeps going
    MoveTo(Screen(-270, 10), 3);
    Frame();
    // Only the stick's press is left, because lifting finger 7 ends that press alone.
    EXPECT_EQ(world.Service<Engine::UiService>().PressedCount(), 1u);
    Up(Screen(-270, 10), 3);
    Frame();

    // Each finger lifts inside its own 300 by 300 element, so both get a click after their drags.
    EXPECT_EQ(stickRec.Hooks(), (std::vector<std::string>{"down", "drag", "drag", "up", "click", "endDrag"}));
    EXPECT_EQ(lookRec.Hooks(), (std::vector<std::string>{"down", "drag", "up", "click", "endDrag"}));
    for (const auto& g : stickRec.got) EXPECT_EQ(g.event.pointerId, 3);
    for (const auto& g : lookRec.got) EXPECT_EQ(g.event.pointerId, 7);
    // Each finger's movement is measured from its own last position. Measured from the stick
    // finger's place at x = -280, the delta would be 610 instead of 30.
    EXPECT_EQ(lookRec.got[1].event.delta, Vector2(30, 0));
}

// Throws from its pointer-down handler.
class Faulty final : public Engine::Component {
public:
    void OnPointerDown(const Engine::PointerEvent&) override { throw std::runtime_error("knob missing"); }
};

TEST_F(PointerRoutingTest, EveryComponentOfTheReceiverHearsItAndAFaultyOneIsLogged) {
    Engine::LogCapture log;
    auto& area = Element("Area", {0, 0}, {200, 200});
    // The throwing component is added first, so if its exception ended the delivery, the recorders
    // after it would miss the press.
    area.AddComponent<Faulty>();
    auto& first = area.AddComponent<PointerRecorder>();
    auto& second = area.AddComponent<PointerRecorder>();
    auto& off = area.AddComponent<PointerRecorder>();
    // Disabling the component is enough to leave it out, even though its object is active and the
    // others on it are called.
    off.SetEnabled(false);

    Down(Screen(0, 0));
    Frame();
    EXPECT_EQ(first.Hooks(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(second.Hooks(), (std::vector<std::string>{"down"}));
    EXPECT_TRUE(off.got.empty());
    // The log has to give both the hook that failed and the exception's own message.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnPointerDown"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "knob missing"));
}

// Hides its own object when pressed, as a panel's close area does.
class HideOnDown final : public Engine::Component {
public:
    // The object goes inactive while its press is still being delivered, with another component on
    // it yet to be called.
    void OnPointerDown(const Engine::PointerEvent&) override { Object().SetActive(false); }
};

TEST_F(PointerRoutingTest, APressedElementThatGoesAwayHearsNothingMoreAndNothingCrashes) {
    // Created first and as large as the screen, so it lies beneath the other two and would catch
    // anything that fell through them.
    auto& under = Element("Under", {0, 0}, {1280, 720});
    auto& underRec = under.AddComponent<PointerRecorder>();
    auto& a = Element("Destroyed", {-200, 0}, {100, 100});
    auto& aRec = a.AddComponent<PointerRecorder>();
    auto& b = Element("Hidden", {200, 0}, {100, 100});
    b.AddComponent<HideOnDown>();
    auto& bRec = b.AddComponent<PointerRecorder>();

    Down(Screen(-200, 0), 1);
    Down(Screen(200, 0), 2);
    Frame();
    EXPECT_EQ(aRec.Hooks(), (std::vector<std::string>{"down"}));
    // The recorder still hears the down, although HideOnDown was added before it and has hidden
    // the object.
    EXPECT_EQ(bRec.Hooks(), (std::vector<std::string>{"down"}));
    // From here on aRec refers to a component of a destroyed object, so it is not read again.
    world.Destroy(a);
    Frame();
    MoveTo(Screen(-150, 0), 1);
    Up(Screen(-150, 0), 1);
    MoveTo(Screen(250, 0), 2);
    Up(Screen(250, 0), 2);
    Frame();
    EXPECT_EQ(bRec.Hooks(), (std::vector<std::string>{"down"}));
    // Lifting a finger clears its press even when the pressed element is gone or hidden, so no
    // press is left behind.
    EXPECT_EQ(world.Service<Engine::UiService>().PressedCount(), 0u);

    // A hidden element no longer catches presses: the one below it does.
    EXPECT_TRUE(underRec.got.empty());
    // This is the spot that Hidden caught before. The empty list just checked also shows that the
    // moves and releases of the two lost presses were not handed to the element beneath.
    Down(Screen(200, 0));
    Frame();
    EXPECT_EQ(underRec.Hooks(), (std::vector<std::string>{"down"}));
}

} // namespace
