// Presses its object's button when the player asks for its command from a
// gamepad (South interacts, North opens the bag), exactly as a tap would.
//
// Only while the button can be tapped: shown, interactable, and the game
// not paused (a button under the pause panel stays where it is).
#pragma once

#include "engine/core/Component.h"
#include "engine/input/Input.h"

#include <cstdint>

namespace Engine {

class ButtonShortcut final : public Component {
public:
    Input::Command command = Input::Command::Interact;

    void OnEnabled() override;
    void OnFrame() override;

private:
    int64_t m_pressesSeen = 0;
};

} // namespace Engine
