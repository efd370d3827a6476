// A picture (or a plain colour) filling a UI rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/assets/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Image final : public Component {
public:
    Ref<Texture> sprite;          // empty: a plain rectangle of `color`
    Color color{};                // multiplies the sprite; white by default
    bool preserveAspect = false;  // fit the sprite inside the rectangle at its own aspect
    bool raycastTarget = true;    // blocks and receives pointers
    bool exposed = false;         // takes the player's brightness, as the lit picture does

    Ref<Texture> GetSprite() const { return sprite; }
    void SetSprite(Ref<Texture> picture) { sprite = std::move(picture); }
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }

    // Where the picture is drawn inside `rect`: the whole rectangle, or the
    // largest centred part with the sprite's aspect when preserveAspect is on.
    UiRect DrawRect(const UiRect& rect) const;
};

} // namespace Engine
