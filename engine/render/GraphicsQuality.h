// The player's graphics quality: how much of the screen the 3D view is
// drawn at and how many shadows it gets. A phone that draws slowly plays on
// Low; the HUD and text are always drawn at the screen's own resolution.
#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

enum class GraphicsQuality : int32_t { Low = 0, Medium = 1, High = 2 };

struct QualityPreset {
    float renderScale;  // of the screen's width and height, 0.5..1; the view is stretched up to the screen
    int shadowMaps;     // 1: the lamp's only; 2: the lamp's and the nearest bulb's
    int shadowSize;     // texels along a shadow map's side
    bool vertexFog;     // fog measured per vertex instead of per pixel
};

QualityPreset PresetFor(GraphicsQuality quality);

// The preference store's key: 0 Low, 1 Medium, 2 High. Absent until the
// first start has measured the device (see QualityProbe) or the player chose.
inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";

// The world's quality, which the renderer draws with. The window's loop
// keeps it equal to the preference store's choice; headless runs draw nothing.
class GraphicsSettings final : public WorldService {
public:
    explicit GraphicsSettings(World&) {}
    GraphicsQuality Quality() const { return m_quality; }
    void SetQuality(GraphicsQuality quality) { m_quality = quality; }

private:
    GraphicsQuality m_quality = GraphicsQuality::High;
};

// A stored value as a preset; nullopt for anything else.
std::optional<GraphicsQuality> QualityFromStored(int32_t value);

// Picks the first start's preset from how long the first drawn frames take
// at High. Frames while a scene loads or fades in are not typical, so the
// first few are skipped and the median of the next ones counts.
class QualityProbe {
public:
    static constexpr int kSkipped = 5;
    static constexpr int kMeasured = 9;
    // Milliseconds a frame may take at High and still leave room at 30
    // frames a second; Medium draws about half the pixels of High.
    static constexpr double kHighBudget = 22.0;
    static constexpr double kMediumBudget = 40.0;

    // One drawn frame's milliseconds (drawing only, not the sleep before the
    // next frame). Returns the preset once enough frames were seen, then
    // nullopt again for every later frame.
    std::optional<GraphicsQuality> Add(double milliseconds);
    static GraphicsQuality Choose(double medianMilliseconds);

private:
    int m_seen = 0;
    bool m_done = false;
    std::vector<double> m_samples;
};

} // namespace Engine
