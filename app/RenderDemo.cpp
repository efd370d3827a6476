/*
 * Builds a furnished room with a player and a HUD, and holds the small components that bring it to
 * life. The player object carries the camera, and the camera carries the lamp, so turning the body
 * or tilting the head moves the beam too. Pointer drags reach the walker on a full-screen element,
 * while a click on the button reaches the lamp's switch. The components hold Refs to the objects
 * they steer, so the builder creates player, camera and lamp before the HUD that points at them.
 */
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
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <map>

namespace App {

namespace {

using namespace Engine;

// Walks with the two axes and turns with drags on the screen (the full-screen
// element it sits on); marks where each finger or the mouse is held down.
class DemoWalker : public Component {
public:
    // The body takes only the sideways turn and the head only the tilt. Walking follows the body's
    // axes, so looking up or down neither slows the walk nor lifts the player off the floor.
    Ref<Transform> m_body;
    Ref<Transform> m_head;
    float m_speed = 2.0f;          // units per second
    float m_turnPerPixel = 0.25f;  // degrees

    void OnFrame() override {
        Transform& body = *m_body;
        const Vector3 move = body.Forward() * Input::GetAxis("Vertical") + body.Right() * Input::GetAxis("Horizontal");
        body.SetPosition(body.Position() + move * m_speed * Time::DeltaTime());
    }
    // A press adds the pointer's entry, a drag moves it and the release removes it, so the map
    // holds just the pointers now down, and several fingers are tracked apart by their id.
    void OnPointerDown(const PointerEvent& e) override { m_down[e.pointerId] = e.position; }
    void OnPointerUp(const PointerEvent& e) override { m_down.erase(e.pointerId); }
    void OnDrag(const PointerEvent& e) override {
        m_down[e.pointerId] = e.position;
        // A drag of 100 pixels to the side turns the body by 25 degrees. The delta is already a
        // distance moved, so it is not scaled by the frame time.
        m_body->Rotate(Math::Up, e.delta.x * m_turnPerPixel);
        m_head->Rotate(Math::Right, -e.delta.y * m_turnPerPixel);
    }
    void OnLateFrame() override {
        Canvas2D& hud = GetWorld().Service<RenderWorld>().Hud();
        // The square is 20 pixels wide, so taking 10 off both coordinates centres it on the
        // pointer.
        for (const auto& [id, at] : m_down) hud.FillRect({at.x - 10, at.y - 10, 20, 20}, {1, 1, 1, 0.5f});
    }

private:
    std::map<int, Vector2> m_down;
};

// The HUD button that switches the lamp.
class LampSwitch : public Component {
public:
    Ref<Light> m_lamp;
    Ref<Text> m_label;
    void OnPointerClick(const PointerEvent&) override {
        m_lamp->SetEnabled(!m_lamp->Enabled());
        // The label is chosen after the toggle, so it names the new state. The escapes are the
        // UTF-8 bytes of accented letters.
        m_label->SetText(m_lamp->Enabled() ? "L\xc3\xa1mpara: s\xc3\xad" : "L\xc3\xa1mpara: no");
    }
};

// A soft white disc, for the joystick's ring and knob.
std::shared_ptr<Texture> Disc(int size, float inner) {
    // Starts as fully transparent white; the loop writes only the alpha, so the colour stays white
    // up to the edge and an Image's colour can tint it.
    auto t = Texture::Solid(size, size, 255, 255, 255, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps pixel centres to the range -1 to 1, so the disc touches the texture's borders:
            // at size 128 the first column gives -0.992 and the last 0.992.
            const float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Outside the circle nothing shows, inside the inner radius the disc is faint, and
            // between them it is opaque. With inner at 0 no pixel counts as inside, which gives
            // the knob a solid disc.
            const float a = r > 1 ? 0 : r < inner ? 0.35f : 1.0f;
            // Four bytes per pixel, with alpha as the last: pixel (2, 1) of a 64 wide texture has
            // its alpha at (64 + 2) * 4 + 3 = 267.
            t->rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(a * 255);
        }
    return t;
}

// Both anchors sit on one point of the parent, given as a fraction from 0 to 1, so the element
// keeps its size when the parent changes, and position is the offset from that point.
SceneObject& Element(World& world, const char* name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size) {
    SceneObject& o = world.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

// A bare bulb that now and then dips, as bulbs in such rooms do.
class Flicker : public Component {
public:
    // Written to the light in each frame, so a brightness set on the Light itself does not last;
    // change this instead.
    float m_base = 1.2f;
    void OnFrame() override {
        const double t = Time::TimeSinceStart();
        // The sine repeats about every 0.27 seconds and is above 0.93 for some 12 percent of that,
        // so a dip lasts about 0.03 seconds and takes the intensity from 1.2 to 0.42.
        const float dip = std::sin(static_cast<float>(t) * 23.0f) > 0.93f ? 0.35f : 1.0f;
        if (Engine::Ref<Light> light = Object().FindComponent<Light>()) light->m_intensity = m_base * dip;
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
    // The box is placed by its centre: at 3.05 with a thickness of 0.1 its underside is at 3,
    // where the walls end.
    Solid(world, "Ceiling", PrimitiveShape::Box, {0, 3.05f, 0}, {8, 0.1f, 14}, plaster);
    Solid(world, "WallLeft", PrimitiveShape::Box, {-4, 1.5f, 0}, {0.2f, 3, 14}, plaster);
    Solid(world, "WallRight", PrimitiveShape::Box, {4, 1.5f, 0}, {0.2f, 3, 14}, plaster);
    Solid(world, "WallFar", PrimitiveShape::Box, {0, 1.5f, 7}, {8, 3, 0.2f}, plaster);
    Solid(world, "WallNear", PrimitiveShape::Box, {0, 1.5f, -7}, {8, 3, 0.2f}, plaster);
    Solid(world, "Step", PrimitiveShape::Box, {0, 0.15f, 3}, {3, 0.3f, 1.2f}, stone);
    Solid(world, "Pillar", PrimitiveShape::Cylinder, {-2.4f, 1.5f, 2}, {0.6f, 1.5f, 0.6f}, stone);
    Solid(world, "Table", PrimitiveShape::Box, {2.2f, 0.4f, 1.0f}, {1.2f, 0.8f, 0.8f}, wood);
    // Rests on the table: the table top is at 0.4 + 0.4 = 0.8, and the ball's centre is half its
    // 0.3 width above that.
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
    // The light sits at the centre of this sphere, so the outer surface faces away from it and
    // would stay dark if it were lit.
    glass.m_unlit = true;
    glass.m_color = {1.0f, 0.8f, 0.5f, 1};
    auto& bulbLight = bulb.AddComponent<Light>();
    bulbLight.m_color = {1.0f, 0.75f, 0.45f, 1};
    bulbLight.m_range = 7.0f;
    // Must be on the same object as the Light, since it looks for the light there.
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

    // The HUD: a drag area over the whole screen, a joystick graphic, a
    // caption and the lamp's button, all ordinary UI elements.
    static std::shared_ptr<Texture> ring = Disc(128, 0.8f), knob = Disc(64, 0.0f);
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    SceneObject& drag = Element(world, "DragArea", canvas.GetTransform(), {0.5f, 0.5f}, {0, 0}, {1280, 720});
    // These three lines replace the fixed 1280x720: with the anchors in opposite corners and no
    // extra size, the area follows the canvas at any window size.
    drag.GetComponent<RectTransform>()->anchorMin = {0, 0};
    drag.GetComponent<RectTransform>()->anchorMax = {1, 1};
    drag.GetComponent<RectTransform>()->sizeDelta = {0, 0};
    // Invisible, but it keeps its raycastTarget setting, unlike the joystick and caption images,
    // because this element has to receive the drags.
    drag.AddComponent<Image>().color = {0, 0, 0, 0};
    auto& walker = drag.AddComponent<DemoWalker>();
    walker.m_body = Ref<Transform>(player.GetTransform());
    walker.m_head = Ref<Transform>(head.GetTransform());

    SceneObject& stick = Element(world, "Joystick", canvas.GetTransform(), {0, 0}, {170, 170}, {200, 200});
    auto& ringImage = stick.AddComponent<Image>();
    // The textures are held by static pointers, so they outlive this call; the Ref is made from
    // the bare pointer.
    ringImage.sprite = Ref<Texture>(ring.get());
    ringImage.color = {1, 1, 1, 0.35f};
    // Only a picture: walking reads the input axes, and pointers pass through to the drag area
    // behind.
    ringImage.raycastTarget = false;
    SceneObject& stickKnob = Element(world, "Knob", stick.GetTransform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    auto& knobImage = stickKnob.AddComponent<Image>();
    knobImage.sprite = Ref<Texture>(knob.get());
    knobImage.color = {1, 1, 1, 0.5f};
    knobImage.raycastTarget = false;

    SceneObject& caption = Element(world, "Caption", canvas.GetTransform(), {0.5f, 1}, {0, -40}, {1200, 60});
    auto& captionText = caption.AddComponent<Text>();
    // The literal is split after the first escape because a hex escape takes in as many hex digits
    // as follow, and the D would be read as one.
    captionText.SetText("\xc2\xbf" "D\xc3\xb3nde est\xc3\xa1s? Sigue la luz de la l\xc3\xa1mpara\xe2\x80\xa6");
    captionText.fontSize = 30;
    captionText.color = {0.9f, 0.85f, 0.7f, 1};
    captionText.alignment = TextAnchor::MiddleCenter;
    captionText.raycastTarget = false;

    SceneObject& button = Element(world, "LampButton", canvas.GetTransform(), {1, 0}, {-150, 110}, {220, 90});
    button.AddComponent<Image>().color = {0.15f, 0.15f, 0.17f, 0.8f};
    SceneObject& label = Element(world, "Label", button.GetTransform(), {0.5f, 0.5f}, {0, 0}, {220, 90});
    auto& labelText = label.AddComponent<Text>();
    // Must match the lamp's state at the start, as the switch rewrites the text only on a click.
    labelText.SetText("L\xc3\xa1mpara: s\xc3\xad");
    labelText.fontSize = 28;
    labelText.color = {0.95f, 0.95f, 0.95f, 1};
    labelText.alignment = TextAnchor::MiddleCenter;
    // The click has to land on the button, where the switch sits, and not on its label.
    labelText.raycastTarget = false;
    auto& lampSwitch = button.AddComponent<LampSwitch>();
    lampSwitch.m_lamp = Ref<Light>(beam);
    lampSwitch.m_label = Ref<Text>(labelText);
}

} // namespace App
