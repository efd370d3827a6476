/*
 * Translates SDL events into calls on the engine's input, one event at a time, and tells the
 * caller whether the event was used, ignored or asked to quit. Keys update a held-direction state
 * that is then applied as a whole, mouse and touch become pointer samples with y pointing up, and
 * controllers feed one shared gamepad. Finger ids and open controllers are remembered between
 * calls, so events must arrive in SDL's order and through the same object.
 */
#include "engine/platform/WindowInput.h"

#include "engine/input/Input.h"

#include <algorithm>

namespace Engine {

WindowInput::Outcome WindowInput::Handle(const SDL_Event& e, int width, int height) {
    // Window y runs down and the engine's runs up, so pointer positions are subtracted from the
    // height: in a 720-pixel window, a click at y 20 becomes 700.
    const auto h = static_cast<float>(height);
    using Phase = PointerSample::Phase;
    switch (e.type) {
    case SDL_QUIT: return Outcome::QuitAsked;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.sym) {
        // Quitting is the main menu's Quit; Escape and a phone's Back pause.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            // Holding the key makes SDL send repeated key-downs; without the repeat test each of
            // them would press Pause again.
            if (down && !e.key.repeat) Input::Press(Input::Command::Pause);
            return Outcome::Handled;
        case SDLK_a: case SDLK_LEFT: m_keys.left = down; break;
        case SDLK_d: case SDLK_RIGHT: m_keys.right = down; break;
        case SDLK_w: case SDLK_UP: m_keys.up = down; break;
        case SDLK_s: case SDLK_DOWN: m_keys.down = down; break;
        default: return Outcome::Ignored;
        }
        // Reached only by the direction keys, since the other cases have returned; both press and
        // release must pass through here for a direction to start and end.
        m_keys.Apply();
        return Outcome::Handled;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL's mouse copies of touches would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Outcome::Ignored;
        // The mouse uses pointer id 0.
        Input::PushPointer({e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up, 0,
                            {static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)}});
        return Outcome::Handled;
    case SDL_MOUSEMOTION:
        // Motion counts only while the left button is held, so hovering produces no samples.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return Outcome::Ignored;
        Input::PushPointer({Phase::Move, 0, {static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)}});
        return Outcome::Handled;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come as 0..1 of the window, y down.
        const Vector2 at{e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * h};
        // In a 1280x720 window, a finger at (0.25, 0.75) lands at (320, 180). Press gives the
        // finger the id that its later moves and its lift look up.
        if (e.type == SDL_FINGERDOWN) {
            Input::PushPointer({Phase::Down, m_fingers.Press(e.tfinger.fingerId), at});
            return Outcome::Handled;
        }
        const int id = m_fingers.Find(e.tfinger.fingerId);
        // Zero means the finger has no recorded press. Passing it on would also mix the touch up
        // with the mouse, which uses that id.
        if (id == 0) return Outcome::Ignored;
        const bool up = e.type == SDL_FINGERUP;
        Input::PushPointer({up ? Phase::Up : Phase::Move, id, at});
        // The finger is forgotten only after its id has been read, so the Up sample carries the id
        // its moves had.
        if (up) m_fingers.Lift(e.tfinger.fingerId);
        return Outcome::Handled;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Input::SetFocused(false); return Outcome::Handled;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Input::SetFocused(true); return Outcome::Handled;
        default: return Outcome::Ignored;
        }
    case SDL_APP_WILLENTERBACKGROUND: Input::SetFocused(false); return Outcome::Handled;
    case SDL_APP_DIDENTERFOREGROUND: Input::SetFocused(true); return Outcome::Handled;
    // For this event `which` is a device index, as SDL_GameControllerOpen expects; a controller
    // that fails to open is not stored.
    case SDL_CONTROLLERDEVICEADDED:
        // Every controller plugged in drives the one gamepad the game reads.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) m_controllers.push_back(pad);
        return Outcome::Handled;
    case SDL_CONTROLLERDEVICEREMOVED:
        // On removal `which` is an instance id instead, so it is compared with the id of each open
        // controller. Closing and erasing happen in one pass, which leaves no closed pointer in
        // the list.
        std::erase_if(m_controllers, [&](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which) return false;
            SDL_GameControllerClose(pad);
            return true;
        });
        // The axes are shared, so this centres them even if another controller remains; that one's
        // next axis event sets its value again.
        ReleaseGamepad();
        return Outcome::Handled;
    case SDL_CONTROLLERAXISMOTION: return HandleAxis(e.caxis.axis, e.caxis.value);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return HandleButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
    default: return Outcome::Ignored;
    }
}

// Closes the controllers still plugged in. SDL's controller subsystem must still be running at
// this point, because shutting it down frees them.
WindowInput::~WindowInput() {
    for (SDL_GameController* pad : m_controllers) SDL_GameControllerClose(pad);
}

WindowInput::Outcome WindowInput::HandleAxis(uint8_t axis, int16_t value) {
    // The range is lopsided: 32767 gives 1, but -32768 gives slightly less than -1 and is clamped.
    // A stick pushed fully up reports a negative y, which the negation below turns into a positive
    // one.
    const float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: Input::SetGamepadAxis(Input::GamepadAxis::LeftX, v); break;
    // SDL's y points down; ours up, as the joystick's.
    case SDL_CONTROLLER_AXIS_LEFTY: Input::SetGamepadAxis(Input::GamepadAxis::LeftY, -v); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: Input::SetGamepadAxis(Input::GamepadAxis::RightX, v); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: Input::SetGamepadAxis(Input::GamepadAxis::RightY, -v); break;
    default: return Outcome::Ignored;
    }
    return Outcome::Handled;
}

WindowInput::Outcome WindowInput::HandleButton(uint8_t button, bool down) {
    using B = Input::GamepadButton;
    // Face buttons are passed on by position rather than letter, with SDL's A as the bottom one;
    // buttons not listed are reported as ignored.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: Input::SetGamepadButton(B::South, down); break;
    case SDL_CONTROLLER_BUTTON_B: Input::SetGamepadButton(B::East, down); break;
    case SDL_CONTROLLER_BUTTON_X: Input::SetGamepadButton(B::West, down); break;
    case SDL_CONTROLLER_BUTTON_Y: Input::SetGamepadButton(B::North, down); break;
    case SDL_CONTROLLER_BUTTON_BACK: Input::SetGamepadButton(B::Back, down); break;
    case SDL_CONTROLLER_BUTTON_START: Input::SetGamepadButton(B::Start, down); break;
    default: return Outcome::Ignored;
    }
    return Outcome::Handled;
}

// A pulled-out controller leaves no stick held.
void WindowInput::ReleaseGamepad() {
    // Zero is the centred position, so a stick held at the moment of unplugging stops steering
    // without waiting for an event that can no longer come.
    for (auto axis : {Input::GamepadAxis::LeftX, Input::GamepadAxis::LeftY, Input::GamepadAxis::RightX, Input::GamepadAxis::RightY})
        Input::SetGamepadAxis(axis, 0.0f);
}

} // namespace Engine
