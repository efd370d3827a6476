// What every backend's input shares: fingers numbered the one way the game
// reads pointers (the mouse is 0; a finger takes the lowest id from 1 that no
// finger down holds), and the movement keys as the "Horizontal" and
// "Vertical" axes, where opposite keys cancel out.
#pragma once

#include "engine/input/Input.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace Engine::Input {

class Fingers {
public:
    // The id a finger that just touched the screen gets.
    int Press(int64_t finger) {
        int id = 1;
        auto used = [&](int candidate) {
            return std::any_of(m_ids.begin(), m_ids.end(), [&](const auto& e) { return e.second == candidate; });
        };
        while (used(id)) ++id;
        m_ids[finger] = id;
        return id;
    }
    // A finger's id, or 0 when it is not one of ours (it touched down elsewhere).
    int Find(int64_t finger) const {
        const auto found = m_ids.find(finger);
        return found == m_ids.end() ? 0 : found->second;
    }
    void Lift(int64_t finger) { m_ids.erase(finger); }
    void Clear() { m_ids.clear(); }

private:
    std::map<int64_t, int> m_ids;
};

struct MoveKeys {
    bool left = false, right = false, up = false, down = false;
    void Apply() const {
        SetAxis("Horizontal", static_cast<float>(right) - static_cast<float>(left));
        SetAxis("Vertical", static_cast<float>(up) - static_cast<float>(down));
    }
};

} // namespace Engine::Input
