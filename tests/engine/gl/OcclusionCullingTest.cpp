// Leaving hidden renderers out must never change the picture: Interior-1
// drawn from a table of places (through doorways, along walls, at a slant
// past door frames, with the lamp and its shadow) with occlusion culling and
// without it gives the same pixels, at High and at Low's smaller target,
// and culling does leave out what walls hide.
#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"

#include "tests/engine/gl/OffscreenGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int kWidth = 320, kHeight = 180;

SceneObject* Find(World& world, const std::string& path) {
    std::string error;
    Ref<SceneObject> object = Scenario::Context(world).FindObject(path, error);
    return object ? object.Get() : nullptr;
}

} // namespace

TEST(OcclusionCulling, InteriorPicturesAreTheSameWithAndWithoutIt) {
    Testing::OffscreenGL gl{kWidth, kHeight};
    if (!gl.Ready()) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << gl.Why();
    Input::SetScreenSize({kWidth, kHeight});
    World world;
    ASSERT_TRUE(world.Service<SceneLoader>().LoadNow("Interior-1"));
    GLRenderer& renderer = world.Service<GLRenderer>();
    // Our own eye with a shadowing lamp, in place of the player's.
    SceneObject* playerCamera = Find(world, "Player/Camera");
    ASSERT_NE(playerCamera, nullptr);
    playerCamera->GetComponent<Camera>()->SetEnabled(false);
    SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    SceneObject& lampObject = world.CreateObject("EyeLamp", &eye.GetTransform());
    lampObject.GetTransform().SetLocalPosition({0.12f, -0.15f, 0.0f});
    Light& lamp = lampObject.AddComponent<Light>();
    lamp.m_type = LightType::Spot;
    lamp.m_intensity = 4.0f;
    lamp.m_range = 14.0f;
    lamp.m_spotAngle = 62.0f;

    struct Place {
        const char* name;
        Vector3 position, lookAt;
    };
    // The house: hall (-3..3, 0..6), corridor (-1..1, 6..18) with doorways
    // into the kitchen (west) and the study (east) at z 11, the bedroom
    // (-3..3, 18..24) at its end; the cellar lies below, west.
    const std::vector<Place> places = {
        {"hall, down the corridor", {0.0f, 1.6f, 1.6f}, {0.0f, 1.6f, 20.0f}},
        {"hall, at the front door", {0.0f, 1.6f, 4.0f}, {0.0f, 1.4f, -5.0f}},
        {"hall corner, slanting past the corridor's door frame", {2.6f, 1.6f, 0.4f}, {-1.5f, 1.5f, 9.0f}},
        {"hall, at a wall up close", {-2.7f, 1.6f, 3.0f}, {-4.0f, 1.6f, 3.2f}},
        {"corridor, into the kitchen", {0.0f, 1.6f, 11.0f}, {-6.0f, 1.2f, 11.0f}},
        {"corridor, into the study", {0.3f, 1.6f, 10.2f}, {6.0f, 1.3f, 12.0f}},
        {"corridor, towards the bedroom", {0.5f, 1.6f, 8.0f}, {-0.5f, 1.4f, 22.0f}},
        {"corridor, past the kitchen door's edge", {0.8f, 1.6f, 13.0f}, {-5.0f, 1.4f, 9.5f}},
        {"kitchen, through both doorways", {-5.5f, 1.6f, 11.0f}, {6.0f, 1.5f, 11.0f}},
        {"bedroom, back along the corridor", {1.5f, 1.6f, 22.5f}, {0.0f, 1.5f, 2.0f}},
        {"study, at the floor", {4.0f, 2.5f, 10.0f}, {4.0f, 0.0f, 13.0f}},
        {"cellar", {-14.0f, -1.0f, 7.0f}, {-16.0f, -1.5f, 15.0f}},
    };
    size_t hidden = 0;
    for (const GraphicsQuality quality : {GraphicsQuality::High, GraphicsQuality::Low}) {
        renderer.SetQuality(quality);
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + (quality == GraphicsQuality::High ? " at High" : " at Low"));
            eye.GetTransform().SetPosition(place.position);
            eye.GetTransform().LookAt(place.lookAt);
            world.Step(1.0f / 30.0f);
            renderer.SetOcclusionCulling(false);
            renderer.Render();
            const auto all = gl.Pixels();
            EXPECT_EQ(renderer.LastHidden(), 0u);
            renderer.SetOcclusionCulling(true);
            renderer.Render();
            const auto culled = gl.Pixels();
            hidden += renderer.LastHidden();
            size_t differing = 0;
            for (size_t i = 0; i < all.size(); i += 3)
                if (all[i] != culled[i] || all[i + 1] != culled[i + 1] || all[i + 2] != culled[i + 2]) ++differing;
            EXPECT_EQ(differing, 0u) << "pixels that culling changed";
        }
    }
    EXPECT_GT(hidden, places.size()) << "walls hide whole rooms from most places";
}
