// A screen-space overlay that UI elements sit in: covers the whole screen,
// scales its reference resolution to the screen, and orders itself among
// other canvases (a higher sortOrder draws on top and is hit first).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Canvas final : public Component {
public:
    int32_t sortOrder = 0;
    Vector2 referenceResolution{1280.0f, 720.0f}; // pixels the layout was authored for
    bool scaleWithScreenSize = true;             // false: one reference unit is one pixel
    float matchWidthOrHeight = 0.5f;             // 0 follows the width, 1 the height, between blends (log scale)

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
