// A scene object naming a model: its nodes become named children that
// fields point at by path, its skinned body bends with the joints exactly
// as the shader is told, and its visibility box follows the pose.
#include "tests/engine/scene/SceneTestTypes.h"
#include "tests/support/GltfFixture.h"

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace SceneTests;

namespace {

struct FigureScene {
    AssetFolder folder;
    Engine::World world;
    Engine::SceneObject* figure = nullptr;

    explicit FigureScene(const std::string& extra = "") {
        std::filesystem::create_directories(folder.Path() / "models");
        Testing::GltfFixture::Figure().Write((folder.Path() / "models/Figure.glb").string());
        folder.Write("scenes/Figure.json", R"({"objects": [{"name": "Monster", "model": "models/Figure.glb"})" + extra + "]}");
        EXPECT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Figure"));
        figure = world.FindByName("Monster").TryGet();
    }
};

TEST(ModelScene, NodesBecomeNamedChildrenThatFieldsPointAt) {
    FigureScene scene(R"(, {"name": "Watcher", "components": [{"type": "Everything", "fields": {"m_object": "Monster/Armature/Hips/Head"}}]})");
    ASSERT_NE(scene.figure, nullptr);
    const Engine::Transform* head = scene.figure->GetTransform().Find("Armature/Hips/Head").TryGet();
    ASSERT_NE(head, nullptr);
    EXPECT_NEAR(head->Position().y, 1.5f, 1e-5f);
    auto* watcher = scene.world.FindByName("Watcher").TryGet();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->GetComponent<Everything>().TryGet()->m_object.TryGet(), &head->Object());
    auto body = scene.figure->GetTransform().Find("Armature/Body").TryGet()->Object().GetComponent<Engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(body.TryGet());
    EXPECT_TRUE(body.TryGet()->HasSkin());
    EXPECT_EQ(body.TryGet()->GetMaterial().TryGet()->m_name, "Skin");
}

TEST(ModelScene, SkinningOfOneVertexMatchesTheMatricesTheShaderGets) {
    FigureScene scene;
    ASSERT_NE(scene.figure, nullptr);
    Engine::Transform& hips = *scene.figure->GetTransform().Find("Armature/Hips").TryGet();
    Engine::Transform& head = *scene.figure->GetTransform().Find("Armature/Hips/Head").TryGet();
    const auto& renderer = *scene.figure->GetTransform().Find("Armature/Body").TryGet()->Object().GetComponent<Engine::SkinnedMeshRenderer>().TryGet();
    std::vector<Engine::Matrix4> joints;
    renderer.JointMatrices(joints);
    ASSERT_EQ(joints.size(), 2u);
    // In the bind pose every joint matrix is the identity.
    for (const auto& m : joints)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);

    // Bend the head a quarter turn about z and lift the hips.
    hips.SetLocalPosition({0.0f, 1.2f, 0.0f});
    head.SetLocalRotation(Engine::Math::Euler(0, 0, 90));
    renderer.JointMatrices(joints);
    // Vertex 3 sits at (-0.2, 1.5, 0), half on the hips and half on the head.
    const Engine::Vector4 v(-0.2f, 1.5f, 0.0f, 1.0f);
    const Engine::Vector3 onHips = Engine::Vector3(v) + Engine::Vector3(0, 0.2f, 0);
    // About the head joint (now at y 1.7): (-0.2, 0) turns to (0, -0.2).
    const Engine::Vector3 onHead = Engine::Vector3(0.0f, 1.7f - 0.2f, 0.0f);
    const Engine::Vector3 want = 0.5f * onHips + 0.5f * onHead;
    const Engine::Vector3 got = Engine::Vector3(0.5f * (joints[0] * v) + 0.5f * (joints[1] * v));
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);

    // Asked again for the same pose, the same matrices; moving the whole
    // figure moves the body with its joints, so they stay; the head's object
    // gone, its joint falls back to the bind pose.
    std::vector<Engine::Matrix4> again;
    renderer.JointMatrices(again);
    EXPECT_EQ(again, joints);
    scene.figure->GetTransform().SetPosition({3.0f, 0.0f, -2.0f});
    renderer.JointMatrices(again);
    for (size_t j = 0; j < joints.size(); ++j)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(again[j][c][r], joints[j][c][r], 1e-4f) << "joint " << j;
    scene.world.Destroy(head.Object());
    scene.world.Step(1.0f / 30.0f);
    renderer.JointMatrices(again);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1], Engine::Matrix4(1.0f));
    EXPECT_NEAR((again[0] * v).y, onHips.y, 1e-4f) << "the hips still hold their half";
}

TEST(ModelScene, VisibilityBoundsFollowThePosedSkeleton) {
    FigureScene scene;
    ASSERT_NE(scene.figure, nullptr);
    auto& renderer = *scene.figure->GetTransform().Find("Armature/Body").TryGet()->Object().GetComponent<Engine::SkinnedMeshRenderer>().TryGet();
    const Engine::Bounds rest = renderer.WorldBounds();
    EXPECT_NEAR(rest.min.y, 1.0f, 1e-4f);
    EXPECT_NEAR(rest.max.y, 1.5f, 1e-4f);
    // Carry the whole skeleton 3 m forward by its hips: the body's own object stays put.
    scene.figure->GetTransform().Find("Armature/Hips").TryGet()->SetLocalPosition({0.0f, 1.0f, 3.0f});
    const Engine::Bounds moved = renderer.WorldBounds();
    EXPECT_NEAR(moved.min.z, 3.0f, 1e-4f);
    EXPECT_NEAR(moved.max.z, 3.0f, 1e-4f);
    EXPECT_NEAR(moved.max.y, 1.5f, 1e-4f);
}

} // namespace
