// What the renderer draws, read back from an offscreen GL context: the lamp
// lights what it points at, fog swallows the far end, unlit and emissive
// surfaces show in the dark, the HUD lies on top.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"

#include "tests/engine/render/OffscreenGL.h"

#include <gtest/gtest.h>

#include <array>

using namespace Engine;

namespace {

// The offscreen image and Input's screen size both use these values, so a point from
// WorldToScreenPoint can index the pixels read back without any scaling.
constexpr int kWidth = 160, kHeight = 90;

// Each test gets its own context and world. gl is declared before world, so it is constructed
// first and destroyed last: whatever the world owns goes while the context object still exists.
struct DarkCorridor : ::testing::Test {
    Testing::OffscreenGL gl{kWidth, kHeight};
    World world;
    Light* lamp = nullptr;
    RenderSettings* settings = nullptr;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so lamp and settings are not
        // dereferenced while still null. TearDown runs all the same.
        if (!gl.Ready()) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << gl.Why();
        // Input is reached through static calls and outlives the fixture, so it is cleared on both
        // sides of a test. Clearing it before the size is set means the reset cannot undo that
        // size.
        Input::Reset();
        Input::SetScreenSize({kWidth, kHeight});
        world.Service<GLRenderer>();
        settings = &world.CreateObject("Settings").AddComponent<RenderSettings>();
        SceneObject& camera = world.CreateObject("Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 1.5f, 0});
        camera.AddComponent<Camera>();
        // The lamp is a child of the camera with no offset or turn of its own, so it shines from
        // the eye along the view and its bright spot falls in the middle of the image.
        SceneObject& lampObject = world.CreateObject("Lamp", &camera.GetTransform());
        lamp = &lampObject.AddComponent<Light>();
        lamp->m_type = LightType::Spot;
        lamp->m_intensity = 12.0f;
        lamp->m_range = 12.0f;
        // A wall 3 units ahead, filling the view.
        SceneObject& wall = world.CreateObject("Wall");
        // At 3 units a 60° view is about 3.5 units high, so a wall 20 units across leaves no
        // background at the edges of the image.
        wall.GetTransform().SetPosition({0, 1.5f, 3});
        wall.GetTransform().SetLocalScale({20, 20, 0.1f});
        wall.AddComponent<MeshRenderer>().m_color = {0.6f, 0.6f, 0.6f, 1};
    }
    void TearDown() override { Input::Reset(); }

    // Changes to the scene show only after the step made here. The pixels come back as a separate
    // vector, so an earlier frame can still be compared with a later one.
    std::vector<unsigned char> Frame() {
        world.Step(1.0f / 30.0f);
        return gl.Pixels();
    }
};

} // namespace

TEST_F(DarkCorridor, TheLampLightsTheWallAheadAndTheRoomIsDarkWithoutIt) {
    const auto lit = Frame();
    // The corners are fractions of the image: 0.4 to 0.6 is pixels 64 to 96 across and 36 to 54
    // down.
    const double centreLit = gl.Brightness(lit, 0.4f, 0.4f, 0.6f, 0.6f);
    const double edgeLit = gl.Brightness(lit, 0.0f, 0.0f, 0.1f, 0.1f);
    lamp->SetEnabled(false);
    const auto dark = Frame();
    const double centreDark = gl.Brightness(dark, 0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_GT(centreLit, 120.0) << "the spot's centre is bright";
    // The limit is relative to the same frame: with a centre of 130 the corner must stay under 65.
    EXPECT_LT(edgeLit, centreLit * 0.5) << "outside the cone only ambient light";
    EXPECT_LT(centreDark, 40.0) << "the ambient level alone leaves a horror interior dark";
}

TEST_F(DarkCorridor, FogSwallowsWhatIsFarAndPointLightsFallOffWithDistance) {
    lamp->SetEnabled(false);
    SceneObject& bulb = world.CreateObject("Bulb");
    auto& light = bulb.AddComponent<Light>();
    light.m_range = 10.0f;
    light.m_intensity = 3.0f;
    // Fog is off for the first two readings, so the bulb's distance is the one thing that differs
    // between them.
    settings->m_fog = false;

    bulb.GetTransform().SetPosition({0, 1.5f, 2.0f}); // a unit from the wall
    const double near = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    // Six units is still inside the range of 10, so this reading tests the falloff and not the cut
    // at the end of the range.
    bulb.GetTransform().SetPosition({0, 1.5f, -3.0f}); // six units from it
    const double far = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_GT(near, far * 1.5) << "closer is brighter";

    // The bulb returns to where `near` was measured, leaving fog as the only difference: if near
    // was 100, fogged must be below 30.
    bulb.GetTransform().SetPosition({0, 1.5f, 2.0f});
    settings->m_fogDensity = 1.0f;
    settings->m_fog = true;
    const double fogged = gl.Brightness(Frame(), 0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_LT(fogged, near * 0.3) << "thick fog hides the wall three units away";
}

TEST_F(DarkCorridor, UnlitAndEmissiveSurfacesShowInTheDarkAndTheHudIsOnTop) {
    lamp->SetEnabled(false);
    settings->m_fog = false;
    SceneObject& sign = world.CreateObject("ExitSign");
    // Sign and ember stand in front of the wall and cover x from -0.85 to -0.35 and from 0.35 to
    // 0.85, so neither hides the other and the pixel at each centre belongs to it alone.
    sign.GetTransform().SetPosition({-0.6f, 1.5f, 2.5f});
    sign.GetTransform().SetLocalScale({0.5f, 0.5f, 0.05f});
    auto& unlit = sign.AddComponent<MeshRenderer>();
    unlit.m_unlit = true;
    unlit.m_color = {0.1f, 0.9f, 0.1f, 1};
    SceneObject& ember = world.CreateObject("Ember");
    ember.GetTransform().SetPosition({0.6f, 1.5f, 2.5f});
    ember.GetTransform().SetLocalScale({0.5f, 0.5f, 0.05f});
    auto& glowing = ember.AddComponent<MeshRenderer>();
    // The base colour is a dim grey, equal in all channels, so a red well above the blue can come
    // only from the emission.
    glowing.m_color = {0.1f, 0.1f, 0.1f, 1};
    glowing.m_emission = {0.8f, 0.2f, 0.0f, 1};

    // The rectangle has to be queued before Frame, because the step inside it does the drawing. It
    // covers 16 by 9 pixels at the screen's origin.
    world.Service<RenderWorld>().Hud().FillRect({0, 0, kWidth * 0.1f, kHeight * 0.1f}, {1, 1, 1, 1});
    const auto pixels = Frame();
    auto at = [&](Vector2 screen) {
        // Rows are kWidth pixels of three bytes, and fractions are cut off. The HUD point (8, 4.5)
        // reads row 4, column 8: (4 * 160 + 8) * 3 = 1944. There is no range check, so the point
        // must lie on the screen.
        const size_t i = (static_cast<size_t>(screen.y) * kWidth + static_cast<size_t>(screen.x)) * 3;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    const Camera& camera = *Camera::Main();
    const auto green = at(Vector2(camera.WorldToScreenPoint(sign.GetTransform().Position())));
    EXPECT_GT(green[1], 150);
    EXPECT_LT(green[0], 120);
    const auto orange = at(Vector2(camera.WorldToScreenPoint(ember.GetTransform().Position())));
    EXPECT_GT(orange[0], 150);
    EXPECT_GT(orange[0], orange[2] + 100);
    const auto hud = at({kWidth * 0.05f, kHeight * 0.05f});
    EXPECT_EQ(hud[0], 255) << "the HUD rectangle covers the 3D view";
}
