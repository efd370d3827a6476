// Window events as the game's input: pointer ids, screen coordinates with y
// up, the two keyboard axes, Escape, the focus and the game controller.
#include "engine/input/Input.h"
#include "engine/platform/WindowInput.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Needed by every event: the height turns y upside down, and both sides scale the fingers'
// fractions to pixels.
constexpr int kWidth = 800, kHeight = 600;

// SDL_Event is a union, so only the part that belongs to the type is filled in. For a motion, the
// button merely decides whether the left one is reported as held; passing 0 makes it a hover.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : 0;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The repeat count stays zero, so each event reads as a fresh press.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

// GoogleTest builds a new fixture for each test, so no key or finger held in one is still held by
// this object in the next.
struct WindowInputTest : ::testing::Test {
    WindowInput input;
    void Feed(const SDL_Event& e) { input.Handle(e, kWidth, kHeight); }
};

} // namespace

TEST_F(WindowInputTest, TheLeftButtonIsPointerZeroWithYUp) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    Feed(Mouse(SDL_MOUSEMOTION, 120, 60));
    Feed(Mouse(SDL_MOUSEBUTTONUP, 120, 60));
    Feed(Mouse(SDL_MOUSEMOTION, 300, 300, 0));          // hovering: no pointer
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)); // other buttons: none
    const auto samples = Input::TakePointers();
    // Five events went in; the hover and the right button must leave no sample behind.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].phase, PointerSample::Phase::Down);
    EXPECT_EQ(samples[1].phase, PointerSample::Phase::Move);
    EXPECT_EQ(samples[2].phase, PointerSample::Phase::Up);
    for (const auto& s : samples) EXPECT_EQ(s.id, 0);
    // With y turned up, 50 pixels from the top becomes 600 - 50 = 550.
    EXPECT_EQ(samples[0].position, Vector2(100, 550));
    EXPECT_EQ(samples[2].position, Vector2(120, 540));
}

// SDL's finger numbers are arbitrary, so the game gets small ids instead, from 1 up since 0 is the
// mouse. Finger 77 takes 1 and 91 takes 2; once 77 lifts, finger 12 is given 1.
TEST_F(WindowInputTest, EachFingerKeepsItsOwnIdAndAFreedIdIsReused) {
    Feed(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f)); // joystick thumb
    Feed(Finger(SDL_FINGERDOWN, 91, 0.75f, 0.5f));  // camera thumb
    Feed(Finger(SDL_FINGERMOTION, 91, 0.8f, 0.5f));
    Feed(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f));
    Feed(Finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f)); // a finger never seen down
    const auto s = Input::TakePointers();
    // Six events give five samples, because the motion of a finger that never went down is
    // dropped.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].id, 1);
    // 0.25 * 800 = 200 across and (1 - 0.75) * 600 = 150 up.
    EXPECT_EQ(s[0].position, Vector2(200, 150));
    EXPECT_EQ(s[1].id, 2);
    EXPECT_EQ(s[2].id, 2);
    EXPECT_EQ(s[2].phase, PointerSample::Phase::Move);
    EXPECT_EQ(s[3].id, 1);
    EXPECT_EQ(s[3].phase, PointerSample::Phase::Up);
    EXPECT_EQ(s[4].id, 1) << "the lifted finger's id is free again";
}

// Opposite keys held together cancel out, and two keys on different axes each count in full.
TEST_F(WindowInputTest, KeysDriveTheAxesAndEscapePausesInsteadOfQuitting) {
    struct Case {
        std::vector<SDL_Keycode> held;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{SDLK_w}, 0, 1},          {{SDLK_UP}, 0, 1},     {{SDLK_s}, 0, -1},
        {{SDLK_a}, -1, 0},         {{SDLK_RIGHT}, 1, 0},  {{SDLK_w, SDLK_d}, 1, 1},
        {{SDLK_a, SDLK_d}, 0, 0},  {{}, 0, 0},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.held) Feed(Key(SDL_KEYDOWN, k));
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical);
        // Letting go of the keys must bring both axes back to zero, which also gives the next case
        // a clean start.
        for (SDL_Keycode k : c.held) Feed(Key(SDL_KEYUP, k));
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
        EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    }
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        // The count keeps growing over both keys, so each is measured against its value just
        // before the press.
        const int64_t before = Input::Presses(Input::Command::Pause);
        EXPECT_EQ(input.Handle(Key(SDL_KEYDOWN, k), kWidth, kHeight), WindowInput::Outcome::Handled);
        Feed(Key(SDL_KEYUP, k));
        EXPECT_EQ(Input::Presses(Input::Command::Pause), before + 1) << "one press asks for the pause once";
    }
    // Only the window's own quit event asks to end the game; Escape and Back were reported as
    // plainly handled.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.Handle(quit, kWidth, kHeight), WindowInput::Outcome::QuitAsked);
}

TEST_F(WindowInputTest, LosingFocusOrBeingMinimisedTellsTheGameItIsOutOfSight) {
    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        bool focused;
    };
    // The expected state flips from each case to the next, so an event that was ignored would
    // leave the old value and fail.
    const Case cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, false},  {SDL_APP_DIDENTERFOREGROUND, 0, true},
        {SDL_APP_WILLENTERBACKGROUND, 0, false},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.windowEvent;
        Feed(e);
        EXPECT_EQ(Input::IsFocused(), c.focused) << "event " << c.type << "/" << int(c.windowEvent);
    }
}

TEST_F(WindowInputTest, AControllersSticksAndButtonsFeedTheGamepadWithYUp) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    axis.caxis.value = -32768; // pushed away from the player: SDL's y is down
    Feed(axis);
    axis.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    // About 6 percent of the axis's full range of 32767.
    axis.caxis.value = 2000; // resting noise, inside the dead zone
    Feed(axis);
    // False picks the left stick and true the right. The raw -32768 lies one step further out than
    // the positive end of the range, and still has to come out as 1.
    EXPECT_FLOAT_EQ(Input::GamepadStick(false).y, 1.0f) << "forwards, fully";
    EXPECT_EQ(Input::GamepadStick(true).x, 0.0f);

    struct Case {
        Uint8 button;
        Input::Command command;
    };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, Input::Command::Interact},
                          {SDL_CONTROLLER_BUTTON_Y, Input::Command::Inventory},
                          {SDL_CONTROLLER_BUTTON_START, Input::Command::Pause},
                          {SDL_CONTROLLER_BUTTON_BACK, Input::Command::Pause}};
    for (const Case& c : cases) {
        // Two buttons share the pause command, so the count isn't zero when the second is tried
        // and only the difference tells.
        const int64_t before = Input::Presses(c.command);
        SDL_Event b{};
        b.type = SDL_CONTROLLERBUTTONDOWN;
        b.cbutton.button = c.button;
        Feed(b);
        Feed(b); // a repeated down is not a second press
        b.type = SDL_CONTROLLERBUTTONUP;
        Feed(b);
        EXPECT_EQ(Input::Presses(c.command), before + 1) << "button " << int(c.button);
    }
}
