/*
 * Queues the adverts onto a canvas that the renderer clears beforehand and draws last, over the
 * game's own UI. Banners go in first, then, if an advert covers the screen, a nearly opaque
 * backdrop, its picture, captions and close button. Call order is paint order here, so moving a
 * step changes what hides what.
 */
#include "engine/gl/AdsDrawing.h"

#include "engine/assets/Texture.h"
#include "engine/render/Canvas2D.h"
#include "engine/scene/Assets.h"
#include "engine/services/HouseAds.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace Engine {

namespace {

ScreenRect ToScreen(const HouseAds::Service::Rect& r) { return {r.x, r.y, r.width, r.height}; }

void Creative(AdCreatives& creatives, Canvas2D& canvas, const HouseAds::Ad& ad, const ScreenRect& rect,
              bool keepAspect) {
    if (const Texture* t = creatives.Picture(ad.GetCreative().image)) {
        if (keepAspect) canvas.DrawImageKeepAspect(rect, *t);
        else canvas.DrawImage(rect, *t);
    } else {
        canvas.FillRect(rect, {0.2f, 0.18f, 0.16f, 1.0f});
    }
}

} // namespace

// A failed load is stored as null too, so a missing picture is not requested again and its advert
// keeps the flat fill. Entries stay in the map, which keeps the returned pointer valid while the
// canvas is drawn.
const Texture* AdCreatives::Picture(const std::string& path) {
    auto it = m_loaded.find(path);
    if (it == m_loaded.end()) it = m_loaded.emplace(path, m_assets->Load<Texture>(path)).first;
    return it->second.get();
}

void DrawAds(const HouseAds::Service& ads, AdCreatives& creatives, Canvas2D& canvas, Vector2 screen) {
    for (const HouseAds::BannerView* banner : ads.DisplayedBanners())
        Creative(creatives, canvas, *banner, ToScreen(HouseAds::Service::BannerRect(*banner, screen)), false);

    const HouseAds::Ad* cover = ads.Fullscreen();
    if (!cover) return;
    const Color bone{0.9f, 0.87f, 0.8f, 1.0f};
    canvas.FillRect({0, 0, screen.x, screen.y}, {0.015f, 0.015f, 0.02f, 0.97f});
    Creative(creatives, canvas, *cover, ToScreen(HouseAds::Service::CreativeRect(screen)), true);
    // Sizes follow the shorter side, so they match in portrait and landscape: at 1920 x 1080 the
    // unit is 1080 and the caption band 97.2 high.
    const float unit = std::min(screen.x, screen.y);
    canvas.DrawText("Ad", {unit * 0.03f, screen.y - unit * 0.05f}, unit * 0.035f, {0.7f, 0.68f, 0.62f, 1.0f});
    if (cover->Kind() == HouseAds::AdKind::RewardedVideo) {
        const float left = ads.RewardedSecondsLeft();
        // Rounded up, so 0.4 s left still reads 1 and never 0.
        const std::string caption = left > 0.0f ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                                : "Reward granted";
        const ScreenRect band{0, unit * 0.035f, screen.x, unit * 0.09f};
        canvas.FillRect(band, {0, 0, 0, 0.6f});
        canvas.DrawTextInRect(caption, band, unit * 0.05f, bone, TextAlign::Center, TextVerticalAlign::Middle);
        // How far the creative has played, along the band's top edge.
        const float played = 1.0f - (ads.RewardedSeconds() > 0 ? left / ads.RewardedSeconds() : 0.0f);
        // With 5 of 20 seconds left the bar spans 0.75 of the width; a zero total gives a full bar
        // instead of a division by zero.
        canvas.FillRect({0, band.y + band.height, screen.x * played, unit * 0.008f}, {0.55f, 0.75f, 0.5f, 1.0f});
    }
    if (ads.CloseOffered()) {
        const ScreenRect close = ToScreen(HouseAds::Service::CloseButtonRect(screen));
        canvas.FillRect(close, {0.0f, 0.0f, 0.0f, 0.75f});
        canvas.DrawTextInRect("X", close, close.height * 0.6f, bone, TextAlign::Center, TextVerticalAlign::Middle);
    }
}

} // namespace Engine
