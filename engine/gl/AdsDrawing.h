// The house network's adverts on screen: what covers the screen (an
// interstitial with its close button, a rewarded video with its countdown)
// and the banners at the edges, above every canvas of the game.
#pragma once

#include "engine/math/Math.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {

class AssetStore;
class Canvas2D;
class Texture;
namespace HouseAds {
class Service;
}

// The creatives' pictures a renderer has shown, read from its own world's
// assets: they stay loaded once seen so that a scene change does not reread
// them, and they go with the renderer, so another world (or another assets
// folder) never shows this one's pictures.
class AdCreatives {
public:
    explicit AdCreatives(AssetStore& assets) : m_assets(&assets) {}
    const Texture* Picture(const std::string& path);

private:
    AssetStore* m_assets;
    std::map<std::string, std::shared_ptr<Texture>> m_loaded;
};

void DrawAds(const HouseAds::Service& ads, AdCreatives& creatives, Canvas2D& canvas, Vector2 screen);

} // namespace Engine
