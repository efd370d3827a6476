// Draws the main camera's view and then the HUD list with OpenGL, in the
// render step of every frame. Windowed runs add it once a GL 3.3 core (or
// GLES 3.0) context is current; headless runs never do. Only what GL 3.3 core
// and GLES 3.0 share is used, so that the browser build can draw the same way.
#pragma once

#include "engine/core/World.h"
#include "engine/gl/AdsDrawing.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/GraphicsQuality.h"

#include <memory>
#include <optional>

namespace Engine {

class RenderWorld;

class GLRenderer final : public WorldService {
public:
    explicit GLRenderer(World& world);
    ~GLRenderer() override;

    void Render() override;
    // After the other services' render steps, which may add to the HUD.
    int Order() const override { return 1000; }

    // Milliseconds of CPU time the last Render() took (the GPU may still be busy).
    double LastRenderMilliseconds() const { return m_lastMilliseconds; }
    // Blocks until the GPU has drawn everything asked of it (for measuring a frame).
    void WaitForGpu() const;
    // False once setting up GL failed (the reason was logged).
    bool Usable() const;

    // The preset drawn with: the one pinned here, else the world's
    // GraphicsSettings (kept on the player's choice by the window's loop), else High.
    GraphicsQuality Quality() const;
    // Pins the preset regardless of the store (benchmarks, tests); nullopt follows the store again.
    void SetQuality(std::optional<GraphicsQuality> quality) { m_quality = quality; }

    // Fragment-shader invocations of the last frame's passes, where the
    // driver counts them (desktop GL with GL_ARB_pipeline_statistics_query);
    // -1 where it cannot or counting is off. Counting waits for the GPU at
    // the end of the frame, so only benchmarks turn it on.
    struct PassFragments {
        double shadowMaps[2] = {-1.0, -1.0}; // 0 where the map was kept
        double litPass = -1.0, overlays = -1.0;
        // Samples that passed the lit pass's depth test: the pixels it shaded.
        // The driver may count invocations per block of pixels it
        // rasterises, before the depth test (Mesa's llvmpipe counts 4 x 4
        // blocks), so `litPass` also holds hidden surfaces it rejected
        // without shading them.
        double litPixels = -1.0;
        double Total() const;
    };
    void CountFragments(bool on);
    // Leaving out of each pass what the nearest walls hide (on by default;
    // off for comparing pictures).
    void SetOcclusionCulling(bool on);
    // How many draws (a renderer, or one flat face of a big room mesh) in
    // the camera's frustum the last frame left out as hidden, and how many
    // it drew.
    size_t LastHidden() const;
    size_t LastDrawn() const;
    const PassFragments& LastFragments() const;

private:
    struct Gpu;
    void DrawView(RenderWorld& scene, Vector2 screen, const QualityPreset& preset);
    void DrawOverlays(RenderWorld& scene, Vector2 screen);
    void DrawCanvas(const Canvas2D& canvas, Vector2 screen);

    World* m_world;
    Canvas2D m_ui; // the UI's elements, rebuilt every frame
    AdCreatives m_adCreatives;
    std::unique_ptr<Gpu> m_gpu;
    double m_lastMilliseconds = 0.0;
    std::optional<GraphicsQuality> m_quality;
};

} // namespace Engine
