// The house network's adverts on screen: what covers the screen (an
// interstitial with its close button, a rewarded video with its countdown)
// and the banners at the edges, above every canvas of the game.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

class Canvas2D;
namespace HouseAds {
class Service;
}

void DrawAds(const HouseAds::Service& ads, Canvas2D& canvas, Vector2 screen);

} // namespace Engine
