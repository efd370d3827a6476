// A screen-space overlay that UI elements sit in: covers the whole screen,
// scales its reference resolution to the screen, and orders itself among
// other canvases (a higher sortOrder draws on top and is hit first).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// How a canvas that scales with the screen picks its scale.
enum class ScreenMatchMode {
    // The whole reference resolution stays on screen: the scale of the
    // tighter side, so a layout authored for the reference neither overlaps
    // nor runs off the edge on any screen shape (the longer side gains room).
    Expand,
    // Follow the width, the height, or a blend (matchWidthOrHeight).
    MatchWidthOrHeight,
};

class Canvas final : public Component {
public:
    int32_t sortOrder = 0;
    Vector2 referenceResolution{1280.0f, 720.0f}; // pixels the layout was authored for
    bool scaleWithScreenSize = true;             // false: one reference unit is one pixel
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f; // MatchWidthOrHeight: 0 follows the width, 1 the height, between blends (log scale)

    // Screen pixels per reference unit.
    float ScaleFactor() const;
    // The whole screen in reference units, centred on the canvas's pivot.
    UiRect Rect() const;
    // Puts the canvas's transform on the screen centre at the scale factor,
    // so that its children's world positions are screen pixels.
    void ApplyToTransform();

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace Engine
