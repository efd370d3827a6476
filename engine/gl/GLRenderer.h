// Draws the main camera's view and then the HUD list with OpenGL, in the
// render step of every frame. Windowed runs add it once a GL 3.3 core (or
// GLES 3.0) context is current; headless runs never do. Only what GL 3.3 core
// and GLES 3.0 share is used, so that the browser build can draw the same way.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Canvas2D.h"

#include <memory>

namespace Engine {

class GLRenderer final : public WorldService {
public:
    explicit GLRenderer(World& world);
    ~GLRenderer() override;

    void Render() override;
    // After the other services' render steps, which may add to the HUD.
    int Order() const override { return 1000; }

    // Milliseconds of CPU time the last Render() took (the GPU may still be busy).
    double LastRenderMilliseconds() const { return m_lastMilliseconds; }
    // False once setting up GL failed (the reason was logged).
    bool Usable() const;

private:
    struct Gpu;
    void DrawCanvas(const Canvas2D& canvas, Vector2 screen);

    World* m_world;
    Canvas2D m_ui; // the UI's elements, rebuilt every frame
    std::unique_ptr<Gpu> m_gpu;
    double m_lastMilliseconds = 0.0;
};

} // namespace Engine
