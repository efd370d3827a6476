#include "app/RenderDemo.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <cmath>
#include <map>

namespace App {

namespace {

using namespace Engine;

// Walks with the two axes, turns with a drag, draws a little HUD: enough to
// look around the room by hand.
class DemoWalker : public Component {
public:
    Ref<Transform> m_head;
    float m_speed = 2.0f;          // units per second
    float m_turnPerPixel = 0.25f;  // degrees

    void OnFrame() override {
        Transform& body = GetTransform();
        const float dt = Time::DeltaTime();
        const Vector3 forward = body.Forward(), right = body.Right();
        body.SetPosition(body.Position() + (forward * Input::GetAxis("Vertical") + right * Input::GetAxis("Horizontal")) * m_speed * dt);
        for (const PointerSample& s : Input::TakePointers()) {
            if (s.phase == PointerSample::Phase::Down) m_down[s.id] = s.position;
            if (s.phase == PointerSample::Phase::Up) m_down.erase(s.id);
            if (s.phase != PointerSample::Phase::Move || !m_down.count(s.id)) continue;
            const Vector2 delta = s.position - m_down[s.id];
            m_down[s.id] = s.position;
            body.Rotate(Math::Up, delta.x * m_turnPerPixel);
            m_head->Rotate(Math::Right, -delta.y * m_turnPerPixel);
        }
    }

    void OnLateFrame() override {
        Canvas2D& hud = GetWorld().Service<RenderWorld>().Hud();
        const Vector2 screen = Input::ScreenSize();
        hud.FillRect({0, screen.y - 48, screen.x, 48}, {0, 0, 0, 0.55f});
        hud.DrawText("Linterna encendida \xe2\x80\x94 \xc2\xbf" "D\xc3\xb3nde est\xc3\xa1s? (the lamp is on)", {16, screen.y - 32}, 22,
                     {0.9f, 0.85f, 0.7f, 1});
        // Where each finger or the mouse is held down.
        for (const auto& [id, at] : m_down) {
            hud.FillRect({at.x - 40, at.y - 40, 80, 80}, {1, 1, 1, 0.25f});
            hud.FillRect({at.x - 12, at.y - 12, 24, 24}, {1, 1, 1, 0.6f});
        }
    }

private:
    std::map<int, Vector2> m_down;
};

// A bare bulb that now and then dips, as bulbs in such rooms do.
class Flicker : public Component {
public:
    float m_base = 1.2f;
    void OnFrame() override {
        const double t = Time::TimeSinceStart();
        const float dip = std::sin(static_cast<float>(t) * 23.0f) > 0.93f ? 0.35f : 1.0f;
        if (Light* light = Object().FindComponent<Light>()) light->m_intensity = m_base * dip;
    }
};

SceneObject& Solid(World& world, const char* name, PrimitiveShape shape, Vector3 position, Vector3 scale, Color color) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.m_shape = shape;
    r.m_color = color;
    return o;
}

} // namespace

void BuildRenderDemo(World& world) {
    Scene& scene = world.CreateScene(kRenderDemoScene);
    world.SetActiveScene(scene);

    SceneObject& settings = world.CreateObject("RenderSettings");
    settings.AddComponent<RenderSettings>();

    const Color plaster{0.55f, 0.52f, 0.47f, 1}, wood{0.35f, 0.22f, 0.12f, 1}, stone{0.4f, 0.4f, 0.42f, 1};
    Solid(world, "Floor", PrimitiveShape::Plane, {0, 0, 0}, {8, 1, 14}, wood);
    Solid(world, "Ceiling", PrimitiveShape::Box, {0, 3.05f, 0}, {8, 0.1f, 14}, plaster);
    Solid(world, "WallLeft", PrimitiveShape::Box, {-4, 1.5f, 0}, {0.2f, 3, 14}, plaster);
    Solid(world, "WallRight", PrimitiveShape::Box, {4, 1.5f, 0}, {0.2f, 3, 14}, plaster);
    Solid(world, "WallFar", PrimitiveShape::Box, {0, 1.5f, 7}, {8, 3, 0.2f}, plaster);
    Solid(world, "WallNear", PrimitiveShape::Box, {0, 1.5f, -7}, {8, 3, 0.2f}, plaster);
    Solid(world, "Step", PrimitiveShape::Box, {0, 0.15f, 3}, {3, 0.3f, 1.2f}, stone);
    Solid(world, "Pillar", PrimitiveShape::Cylinder, {-2.4f, 1.5f, 2}, {0.6f, 1.5f, 0.6f}, stone);
    Solid(world, "Table", PrimitiveShape::Box, {2.2f, 0.4f, 1.0f}, {1.2f, 0.8f, 0.8f}, wood);
    Solid(world, "Ball", PrimitiveShape::Sphere, {2.2f, 0.95f, 1.0f}, {0.3f, 0.3f, 0.3f}, {0.6f, 0.1f, 0.1f, 1});

    SceneObject& figure = world.CreateObject("Figure");
    figure.GetTransform().SetPosition({0.8f, 1.3f, 5.6f});
    figure.GetTransform().SetLocalScale({0.8f, 1.3f, 0.8f});
    figure.AddComponent<SkinnedMeshRenderer>().m_color = {0.12f, 0.12f, 0.13f, 1};

    SceneObject& bulb = world.CreateObject("Bulb");
    bulb.GetTransform().SetPosition({-1.5f, 2.7f, 5.0f});
    bulb.GetTransform().SetLocalScale({0.12f, 0.12f, 0.12f});
    auto& glass = bulb.AddComponent<MeshRenderer>();
    glass.m_shape = PrimitiveShape::Sphere;
    glass.m_unlit = true;
    glass.m_color = {1.0f, 0.8f, 0.5f, 1};
    auto& bulbLight = bulb.AddComponent<Light>();
    bulbLight.m_color = {1.0f, 0.75f, 0.45f, 1};
    bulbLight.m_range = 7.0f;
    bulb.AddComponent<Flicker>();

    SceneObject& player = world.CreateObject("Player");
    player.SetTag("Player");
    player.GetTransform().SetPosition({0, 0, -4.5f});
    SceneObject& head = world.CreateObject("Camera", &player.GetTransform());
    head.SetTag("MainCamera");
    head.GetTransform().SetLocalPosition({0, 1.6f, 0});
    head.GetTransform().SetLocalEulerAngles({8, 0, 0});
    head.AddComponent<Camera>();
    SceneObject& lamp = world.CreateObject("Lamp", &head.GetTransform());
    lamp.GetTransform().SetLocalPosition({0.2f, -0.2f, 0});
    auto& beam = lamp.AddComponent<Light>();
    beam.m_type = LightType::Spot;
    beam.m_color = {1.0f, 0.95f, 0.85f, 1};
    beam.m_intensity = 14.0f;
    beam.m_range = 16.0f;
    beam.m_spotAngle = 45.0f;
    auto& walker = player.AddComponent<DemoWalker>();
    walker.m_head = Ref<Transform>(head.GetTransform());
}

} // namespace App
