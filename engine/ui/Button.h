// A tappable UI control: a press released over it raises onClick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace Engine {

class Button final : public Component {
public:
    Button();

    // Wired calls from the scene, then listeners code added; RemoveAllListeners
    // takes away only the code-added ones.
    SceneEvent onClick;
    bool interactable = true; // false: taps do nothing

    // A tap from code (scenario steps, menus driven by keys).
    void Press();

    void OnPointerClick(const PointerEvent& event) override;
};

} // namespace Engine
