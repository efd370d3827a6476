// Renderers keep their world bounds between frames: whatever moves the
// object, an ancestor, or changes the drawn mesh must show in the bounds and
// in what the cameras see.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Engine;

namespace {

// The bounds measured from scratch, as if nothing had been kept.
Bounds FreshWorldBounds(const Renderer& r) { return r.LocalBounds().Transformed(r.GetTransform().LocalToWorldMatrix()); }

void ExpectSameBounds(const Bounds& actual, const Bounds& expected, const char* step) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(actual.min[axis], expected.min[axis], 1e-4f) << step;
        EXPECT_NEAR(actual.max[axis], expected.max[axis], 1e-4f) << step;
    }
}

} // namespace

TEST(RendererBounds, KeptBoundsFollowEveryChangeInTheChainAndTheMesh) {
    World world;
    Transform& house = world.CreateObject("House").GetTransform();
    Transform& room = world.CreateObject("Room", &house).GetTransform();
    Transform& shelf = world.CreateObject("Shelf", &room).GetTransform();
    Transform& attic = world.CreateObject("Attic").GetTransform();
    attic.SetPosition({0, 9, 0});
    SceneObject& book = world.CreateObject("Book", &shelf);
    auto& r = book.AddComponent<MeshRenderer>();
    auto bigMesh = std::make_shared<Mesh>();
    bigMesh->vertices = {{-3, 0, 0}, {3, 0, 0}, {0, 5, 1}};
    bigMesh->indices = {0, 1, 2};

    // Each step changes something, then the kept bounds must equal fresh ones
    // (asked twice: the second answer comes from what was kept).
    struct Step {
        const char* name;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"first look", [] {}},
        {"own position", [&] { book.GetTransform().SetLocalPosition({0, 1, 2}); }},
        {"own scale", [&] { book.GetTransform().SetLocalScale({4, 1, 1}); }},
        {"shelf turned", [&] { shelf.SetLocalEulerAngles({0, 90, 0}); }},
        {"room moved", [&] { room.SetPosition({10, 0, 0}); }},
        {"house scaled and turned", [&] {
             house.SetLocalScale({2, 2, 2});
             house.Rotate(Math::Right, 30.0f);
         }},
        {"moved to the attic", [&] { book.GetTransform().SetParent(&attic, false); }},
        {"attic moved", [&] { attic.SetLocalPosition({-5, 9, 3}); }},
        {"another shape", [&] { r.m_shape = PrimitiveShape::Capsule; }},
        {"a mesh asset", [&] { r.m_mesh = Ref<Mesh>(bigMesh.get()); }},
        {"the mesh asset unloaded", [&] { bigMesh.reset(); }},
        {"the mesh handle cleared", [&] { r.m_mesh = Ref<Mesh>(); }},
        {"back on the shelf", [&] { book.GetTransform().SetParent(&shelf, true); }},
    };
    for (const Step& step : steps) {
        step.apply();
        world.Step(1.0f / 30.0f);
        ExpectSameBounds(r.WorldBounds(), FreshWorldBounds(r), step.name);
        ExpectSameBounds(r.WorldBounds(), FreshWorldBounds(r), step.name);
    }
    // A local-bounds read in between must not leave stale world bounds behind.
    r.m_shape = PrimitiveShape::Plane;
    (void)r.LocalBounds();
    ExpectSameBounds(r.WorldBounds(), FreshWorldBounds(r), "local bounds read first");
}

TEST(RendererBounds, MovingAnAncestorOrSwappingTheMeshChangesWhatTheCameraSees) {
    World world;
    SceneObject& cameraObject = world.CreateObject("Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Camera>(); // at the origin, looking along +z
    Transform& cart = world.CreateObject("Cart").GetTransform();
    Transform& crate = world.CreateObject("Crate", &cart).GetTransform();
    crate.SetLocalPosition({0, 0, 10});
    auto& r = crate.Object().AddComponent<MeshRenderer>();
    const auto step = [&] { world.Step(1.0f / 30.0f); };

    step();
    EXPECT_TRUE(r.IsVisible());
    cart.SetPosition({0, 0, -30}); // only the parent moves: behind the camera
    step();
    EXPECT_FALSE(r.IsVisible());
    cart.SetPosition({0, 0, 0});
    step();
    EXPECT_TRUE(r.IsVisible());

    // Off to the side, a unit box is out of view; a wide mesh reaches in.
    crate.SetLocalPosition({12, 0, 10});
    step();
    EXPECT_FALSE(r.IsVisible());
    auto wide = std::make_shared<Mesh>();
    wide->vertices = {{-10, 0, 0}, {10, 0, 0}, {0, 1, 0}};
    wide->indices = {0, 1, 2};
    r.m_mesh = Ref<Mesh>(wide.get());
    step();
    EXPECT_TRUE(r.IsVisible());
    wide.reset(); // unloaded: drawn as nothing at the object's place
    step();
    EXPECT_FALSE(r.IsVisible());
}
