// What the cameras see: the world's enabled cameras, renderers, lights and
// render settings, and the visibility pass that runs after every frame's
// updates (the frame order's visibility step, see Component.h).
//
// A renderer is visible when its world bounds meet the view frustum of any
// enabled camera. When that changes, OnBecameVisible / OnBecameInvisible runs
// on every component of the renderer's object. A renderer that is disabled
// stops being visible at once, and its object hears OnBecameInvisible in the
// next visibility pass.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace Engine {

class RenderWorld final : public WorldService {
public:
    explicit RenderWorld(World& world) : m_world(&world) {}

    void AfterLateFrame() override { UpdateVisibility(); }
    // The HUD list is drawn in the render step and emptied after the frame.
    void AfterFrame() override { m_hud.Clear(); }
    void UpdateVisibility();

    Ref<Camera> MainCamera() const;
    // What the HUD draws this frame, over the main camera's view.
    Canvas2D& Hud() { return m_hud; }
    // Enabled in active objects; lists are valid until the next change.
    const std::vector<Camera*>& Cameras() const { return m_cameras; }
    const std::vector<Renderer*>& Renderers() const { return m_renderers; }
    const std::vector<Light*>& Lights() const { return m_lights; }
    // The player's brightness: the final colour of the lit picture (and of
    // UI images marked `exposed`) is multiplied by it before the screen's
    // gamma; never the lights themselves. 1 leaves the picture as lit.
    float exposure = 1.0f;
    // The first enabled settings component, or nullptr for the defaults.
    const RenderSettings* Settings() const { return m_settings.empty() ? nullptr : m_settings.front(); }

    // Components join in OnEnabled and leave in OnDisabled, which always runs
    // before one is destroyed: the lists never hold a dead component.
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    void Add(Camera& camera) { m_cameras.push_back(&camera); }
    void Remove(Camera& camera) { Erase(m_cameras, &camera); }
    void Add(Light& light) { m_lights.push_back(&light); }
    void Remove(Light& light) { Erase(m_lights, &light); }
    void Add(RenderSettings& settings) { m_settings.push_back(&settings); }
    void Remove(RenderSettings& settings) { Erase(m_settings, &settings); }

private:
    struct Change {
        Ref<SceneObject> object;
        bool visible;
    };
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }
    void Deliver(const Change& change);

    World* m_world;
    std::vector<Renderer*> m_renderers; // unordered: removal swaps the last one in
    std::vector<Camera*> m_cameras;     // in the order they were enabled
    std::vector<Light*> m_lights;
    std::vector<RenderSettings*> m_settings;
    Canvas2D m_hud;
    std::vector<Change> m_changes;      // this pass's, plus renderers disabled since the last
    std::vector<Change> m_delivering;   // the changes being delivered (kept to spare allocations)
    std::vector<Frustum> m_frustums;    // this pass's cameras' (kept to spare an allocation a frame)
};

} // namespace Engine
