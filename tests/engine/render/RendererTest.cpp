// What a renderer draws with: its shape or mesh asset, its bounds, and its
// look from a shared material or from its own fields.
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(Renderer, BuiltInShapesHaveTheirDocumentedSizes) {
    struct Case {
        PrimitiveShape shape;
        Vector3 size;
    };
    const Case cases[] = {
        {PrimitiveShape::Box, {1, 1, 1}},      {PrimitiveShape::Plane, {1, 0, 1}},
        {PrimitiveShape::Cylinder, {1, 2, 1}}, {PrimitiveShape::Sphere, {1, 1, 1}},
        {PrimitiveShape::Capsule, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        const Mesh& mesh = PrimitiveMesh(c.shape);
        std::string error;
        EXPECT_TRUE(mesh.Validate(error)) << error;
        EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
        const auto [lo, hi] = mesh.Bounds();
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(hi[axis] - lo[axis], c.size[axis], 1e-4f) << static_cast<int>(c.shape);
        EXPECT_NEAR(glm::length(lo + hi), 0.0f, 1e-4f) << "centred on the object";
    }
}

TEST(Renderer, BoundsFollowTheObjectAndItsMeshAsset) {
    World world;
    SceneObject& parent = world.CreateObject("Shelf");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject& o = world.CreateObject("Book", &parent.GetTransform());
    o.GetTransform().SetLocalPosition({0, 1, 2});
    o.GetTransform().SetLocalScale({4, 1, 1});
    auto& r = o.AddComponent<MeshRenderer>();
    // A 4 x 1 x 1 box turned a quarter: 1 wide in x, 4 deep in z, at the
    // shelf's (0,1,2) turned onto x.
    const Bounds b = r.WorldBounds();
    EXPECT_NEAR(b.Center().x, 12.0f, 1e-4f);
    EXPECT_NEAR(b.Center().y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.Size().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.Size().z, 4.0f, 1e-4f);

    {
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
        mesh->indices = {0, 1, 2};
        r.m_mesh = Ref<Mesh>(mesh.get());
        EXPECT_NEAR(r.LocalBounds().Size().y, 3.0f, 1e-5f);
        EXPECT_EQ(&r.DrawnMesh(), mesh.get());
    }
    // The asset was unloaded: nothing is drawn, no stale bounds.
    EXPECT_TRUE(r.DrawnMesh().indices.empty());
    EXPECT_EQ(r.LocalBounds().Size(), Vector3(0.0f));
}

TEST(Renderer, TheLookComesFromItsMaterialWhenSetAndCanBeSwapped) {
    World world;
    auto& r = world.CreateObject("Key").AddComponent<MeshRenderer>();
    r.m_color = {0.2f, 0.3f, 0.4f, 1};
    EXPECT_EQ(r.Look().color, (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_FALSE(r.Look().unlit);

    auto glowing = std::make_shared<Material>();
    glowing->m_color = {1, 0.9f, 0.2f, 1};
    glowing->m_emission = {0.5f, 0.4f, 0.0f, 1};
    auto unlit = std::make_shared<Material>();
    unlit->m_unlit = true;
    auto picture = Texture::Solid(2, 2, 9, 9, 9);
    unlit->m_texture = Ref<Texture>(picture.get());

    r.SetMaterial(Ref<Material>(glowing.get()));
    EXPECT_EQ(r.Look().emission, glowing->m_emission);
    r.SetMaterial(Ref<Material>(unlit.get())); // the laugh stops: the key goes unlit
    EXPECT_TRUE(r.Look().unlit);
    EXPECT_EQ(r.Look().texture, picture.get());
    unlit.reset();
    EXPECT_EQ(r.Look().color, r.m_color) << "a material that is gone leaves the renderer's own look";
}
