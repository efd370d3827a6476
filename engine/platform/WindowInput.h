// Turns the window's mouse, touch and keyboard events into the engine's
// input: the left mouse button is pointer 0, each finger gets the lowest free
// id from 1; positions are pixels from the bottom left; W/A/S/D and the
// arrows drive the "Horizontal" and "Vertical" axes.
#pragma once

#include <SDL.h>

#include <map>

namespace Engine {

class WindowInput {
public:
    enum class Outcome { Handled, Ignored, QuitAsked };

    // `width` x `height`: the drawable size in pixels now.
    Outcome Handle(const SDL_Event& event, int width, int height);

private:
    int PressFinger(SDL_FingerID finger);
    void ApplyKeys() const;

    std::map<SDL_FingerID, int> m_fingers;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
};

} // namespace Engine
