/*
 * Turns the UI items that UiService hands out into Canvas2D calls, in the order they arrive.
 * Within an item the image goes down before the text, so a label lands on top of its own
 * background. A button on the same object that isn't interactable dims both, while exposure
 * touches only images that ask for it.
 */
#include "engine/gl/UiDrawing.h"

#include "engine/render/Canvas2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

ScreenRect ToScreen(const UiRect& r) { return {r.min.x, r.min.y, r.size.x, r.size.y}; }

// A button that cannot be tapped shows greyed out and half transparent.
Color Dimmed(Color c) { return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f}; }

// Relies on TextAnchor counting row by row from the top left, three to a row: 5 gives 5 % 3 = 2,
// Right, and 5 / 3 = 1, Middle.
void Place(TextAnchor anchor, TextAlign& align, TextVerticalAlign& vertical) {
    const int a = static_cast<int>(anchor);
    align = a % 3 == 0 ? TextAlign::Left : a % 3 == 1 ? TextAlign::Center : TextAlign::Right;
    vertical = a / 3 == 0 ? TextVerticalAlign::Top : a / 3 == 1 ? TextVerticalAlign::Middle : TextVerticalAlign::Bottom;
}

} // namespace

// The exposure factor is raised to 1/2.2 because it multiplies colours that are already
// gamma-encoded. Exposure 2 gives k of about 1.37, so 0.5 becomes about 0.69; zero or less gives
// black. Alpha is kept.
Color Exposed(Color c, float exposure) {
    const float k = std::pow(std::max(exposure, 0.0f), 1.0f / 2.2f);
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

void DrawUi(UiService& ui, Canvas2D& canvas, float exposure) {
    ui.ForEachDrawn([&](const UiDrawItem& item) {
        Ref<Button> button = item.object->FindComponent<Button>();
        const bool dimmed = button && !button->interactable;
        // A clear image (a fade at rest, a touch area) changes no pixel: a
        // screen-sized one would still cost a software rasteriser a full
        // blended pass each frame.
        if (item.image && item.image->color.a > 0.0f) {
            const ScreenRect rect = ToScreen(item.image->DrawRect(item.rect));
            Color color = dimmed ? Dimmed(item.image->color) : item.image->color;
            if (item.image->exposed) color = Exposed(color, exposure);
            if (const Texture* sprite = item.image->sprite.TryGet())
                canvas.DrawImage(rect, *sprite, color);
            else
                canvas.FillRect(rect, color);
        }
        if (item.text && !item.text->GetText().empty()) {
            TextAlign align;
            TextVerticalAlign vertical;
            Place(item.text->alignment, align, vertical);
            const Color color = dimmed ? Dimmed(item.text->color) : item.text->color;
            const ScreenRect rect = ToScreen(item.rect);
            // Font sizes are scaled by the item's scale, the minimum below included, so both
            // limits of the best fit are in the same units.
            float size = static_cast<float>(item.text->fontSize) * item.scale;
            if (item.text->bestFit)
                size = canvas.FitTextHeight(item.text->GetText(), rect.width, rect.height, size,
                                            static_cast<float>(item.text->minFontSize) * item.scale);
            canvas.DrawTextInRect(item.text->GetText(), rect, size, color, align, vertical);
        }
    });
}

} // namespace Engine
