/*
 * Shrinks one side of a rectangle to the sprite's aspect and centres the result, or hands the
 * rectangle back whole when there is nothing to fit.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"

namespace Engine {

UiRect Image::DrawRect(const UiRect& rect) const {
    const Texture* picture = sprite.TryGet();
    if (!preserveAspect || !picture || picture->width <= 0 || picture->height <= 0 || rect.size.y <= 0.0f) return rect;
    const float aspect = picture->Aspect();
    UiRect fitted = rect;
    // A 200x100 rectangle and an aspect of 1.5: 2 is more than 1.5, so the width becomes 150, with
    // 25 left free on each side.
    if (rect.size.x / rect.size.y > aspect) fitted.size.x = rect.size.y * aspect; // too wide: bars left and right
    else fitted.size.y = rect.size.x / aspect;                                   // too tall: bars above and below
    fitted.min = rect.Center() - fitted.size * 0.5f;
    return fitted;
}

} // namespace Engine

NODRETH_COMPONENT(Engine::Image) {
    type.Field("sprite", &Engine::Image::sprite);
    type.Field("color", &Engine::Image::color);
    type.Field("preserveAspect", &Engine::Image::preserveAspect);
    type.Field("raycastTarget", &Engine::Image::raycastTarget);
    type.Field("exposed", &Engine::Image::exposed);
}
