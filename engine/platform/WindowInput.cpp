#include "engine/platform/WindowInput.h"

#include "engine/input/Input.h"

#include <algorithm>

namespace Engine {

int WindowInput::PressFinger(SDL_FingerID finger) {
    int id = 1;
    auto used = [&](int candidate) {
        return std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& e) { return e.second == candidate; });
    };
    while (used(id)) ++id;
    m_fingers[finger] = id;
    return id;
}

void WindowInput::ApplyKeys() const {
    Input::SetAxis("Horizontal", static_cast<float>(m_right) - static_cast<float>(m_left));
    Input::SetAxis("Vertical", static_cast<float>(m_up) - static_cast<float>(m_down));
}

WindowInput::Outcome WindowInput::Handle(const SDL_Event& e, int width, int height) {
    const auto h = static_cast<float>(height);
    using Phase = PointerSample::Phase;
    switch (e.type) {
    case SDL_QUIT: return Outcome::QuitAsked;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE: return down ? Outcome::QuitAsked : Outcome::Handled;
        case SDLK_a: case SDLK_LEFT: m_left = down; break;
        case SDLK_d: case SDLK_RIGHT: m_right = down; break;
        case SDLK_w: case SDLK_UP: m_up = down; break;
        case SDLK_s: case SDLK_DOWN: m_down = down; break;
        default: return Outcome::Ignored;
        }
        ApplyKeys();
        return Outcome::Handled;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL's mouse copies of touches would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Outcome::Ignored;
        Input::PushPointer({e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up, 0,
                            {static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)}});
        return Outcome::Handled;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return Outcome::Ignored;
        Input::PushPointer({Phase::Move, 0, {static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)}});
        return Outcome::Handled;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come as 0..1 of the window, y down.
        const Vector2 at{e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * h};
        if (e.type == SDL_FINGERDOWN) {
            Input::PushPointer({Phase::Down, PressFinger(e.tfinger.fingerId), at});
            return Outcome::Handled;
        }
        const auto found = m_fingers.find(e.tfinger.fingerId);
        if (found == m_fingers.end()) return Outcome::Ignored;
        const bool up = e.type == SDL_FINGERUP;
        Input::PushPointer({up ? Phase::Up : Phase::Move, found->second, at});
        if (up) m_fingers.erase(found);
        return Outcome::Handled;
    }
    default: return Outcome::Ignored;
    }
}

} // namespace Engine
