// Turns the UI layer's shown elements (images, texts, and the buttons,
// sliders and toggles built of them) into HUD drawing, back to front.
#pragma once

namespace Engine {

class Canvas2D;
class UiService;

void DrawUi(UiService& ui, Canvas2D& canvas);

} // namespace Engine
