// Turns the window's mouse, touch and keyboard events into the engine's
// input: the left mouse button is pointer 0, each finger gets the lowest free
// id from 1; positions are pixels from the bottom left; W/A/S/D and the
// arrows drive the "Horizontal" and "Vertical" axes; Escape (and a phone's
// Back) asks for the pause; losing focus or being minimised tells the game it
// is out of sight; game controllers feed the gamepad's sticks and buttons.
#pragma once

#include "engine/input/Fingers.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace Engine {

class WindowInput {
public:
    enum class Outcome { Handled, Ignored, QuitAsked };

    // `width` x `height`: the drawable size in pixels now.
    Outcome Handle(const SDL_Event& event, int width, int height);

    WindowInput() = default;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;
    ~WindowInput();

private:
    Outcome HandleAxis(uint8_t axis, int16_t value);
    Outcome HandleButton(uint8_t button, bool down);
    static void ReleaseGamepad();

    Input::Fingers m_fingers;
    std::vector<SDL_GameController*> m_controllers; // opened as they are plugged in
    Input::MoveKeys m_keys;
};

} // namespace Engine
