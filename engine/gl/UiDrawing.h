// Turns the UI layer's shown elements (images, texts, and the buttons,
// sliders and toggles built of them) into HUD drawing, back to front.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

class Canvas2D;
class UiService;

// `exposure`: the player's brightness, applied to images marked `exposed`.
void DrawUi(UiService& ui, Canvas2D& canvas, float exposure = 1.0f);

// An image's colour as the lit picture's would be exposed: through linear
// light and back (HUD colours are given as they look on screen), clamped.
Color Exposed(Color c, float exposure);

} // namespace Engine
