// Transforms: local and world poses both ways, re-parenting, conversions.
#include "tests/support/ExpectNear.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

using Engine::Vector3;
namespace Math = Engine::Math;

using Testing::ExpectNear;

// The parent stands at (10, 0, 0), turned right by 90 degrees and doubled in size. A local +z
// therefore comes out as world +x and a local +x as world -z, both twice as long, which is where
// the expected values below come from.
class Transforms : public ::testing::Test {
protected:
    Engine::World world;
    Engine::Transform& parent = world.CreateObject("Parent").GetTransform();
    Engine::Transform& child = world.CreateObject("Child", &parent).GetTransform();
    void SetUp() override {
        parent.SetLocalPosition({10, 0, 0});
        parent.SetLocalEulerAngles({0, 90, 0});
        parent.SetLocalScale({2, 2, 2});
    }
};

TEST_F(Transforms, WorldAndLocalBothWays) {
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.Position(), {12, 0, 0}); // forward of a parent turned right, scaled by 2
    // The world offset from the parent is (0, 4, 0); the yaw leaves y alone and the scale halves
    // it, giving a local y of 2.
    child.SetPosition({10, 4, 0});
    ExpectNear(child.LocalPosition(), {0, 2, 0});

    // The yaws add up: 90 of the parent and 90 of its own make 180 in the world.
    child.SetLocalEulerAngles({0, 90, 0});
    ExpectNear(child.EulerAngles(), {0, 180, 0}, 1e-3f);
    ExpectNear(child.Forward(), -Math::Forward);
    // A world yaw of 0 under a parent at 90 needs a local yaw of -90, which reads back as 270
    // because angles are reported from 0 up to 360.
    child.SetEulerAngles({0, 0, 0});
    ExpectNear(child.LocalEulerAngles(), {0, 270, 0}, 1e-3f);
    ExpectNear(child.LossyScale(), {2, 2, 2});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPose) {
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalEulerAngles({10, 20, 30});
    const Vector3 position = child.Position();
    const Engine::Quaternion rotation = child.Rotation();
    Engine::Transform& other = world.CreateObject("Other").GetTransform();
    other.SetPosition({-5, 1, 7});
    other.SetEulerAngles({0, 45, 0});
    other.SetLocalScale({0.5f, 0.5f, 0.5f});

    // With no second argument the world pose is kept, so the local values have to be worked out
    // anew. The child's world scale of 2 becomes a local scale of 4 under a parent scaled by 0.5.
    child.SetParent(&other);
    ExpectNear(child.Position(), position);
    // The absolute value is needed because q and -q are the same rotation, and the conversion may
    // return either.
    EXPECT_NEAR(std::abs(glm::dot(child.Rotation(), rotation)), 1.0f, 1e-5f);
    ExpectNear(child.LossyScale(), {2, 2, 2});
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_EQ(&other.GetChild(0), &child);

    child.SetParent(nullptr);
    ExpectNear(child.Position(), position);
    // Without a parent, local and world values coincide, so the kept world scale of 2 now shows up
    // as the local one.
    ExpectNear(child.LocalScale(), {2, 2, 2});

    // Without keeping the pose, the local values carry over as they are.
    child.SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is read in the parent's space again: doubled, turned onto +x and added
    // to 10.
    child.SetParent(&parent, false);
    ExpectNear(child.Position(), {12, 0, 0});
}

// A point takes position, rotation and scale; a direction takes rotation alone; a vector takes
// rotation and scale. Each inverse must undo its counterpart, for example (12 - 10) / 2 = 1 back
// along z.
TEST_F(Transforms, PointsDirectionsAndVectors) {
    ExpectNear(parent.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0}); // rotation only
    ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0});    // rotation and scale
    ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(parent.InverseTransformVector({2, 0, 0}), {0, 0, 1});
    // The child now sits at world (10, 2, 0), and its own point one unit ahead adds the parent's
    // doubled, turned (2, 0, 0).
    child.SetLocalPosition({0, 1, 0});
    ExpectNear(child.TransformPoint({0, 0, 1}), {12, 2, 0});
    // A w of 1 makes the matrix apply its translation, so the result has to agree with
    // TransformPoint.
    const glm::vec4 p = child.LocalToWorldMatrix() * glm::vec4(0, 0, 1, 1);
    ExpectNear({p.x, p.y, p.z}, {12, 2, 0});
}

TEST_F(Transforms, RotateTurnsAboutALocalAxis) {
    Engine::Transform& t = world.CreateObject("Spinner").GetTransform();
    t.SetEulerAngles({0, 90, 0}); // facing +x
    t.Rotate(Math::Right, 90.0f); // pitch about its own right axis (world -z)
    ExpectNear(t.Forward(), -Math::Up);
    // Facing +x again, so that the world-axis turn starts from the same pose as the local one and
    // the two results can be compared.
    t.SetEulerAngles({0, 90, 0});
    t.RotateWorld(Math::Forward, 90.0f); // about world z instead
    ExpectNear(t.Forward(), {0, 1, 0});
    t.SetEulerAngles({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), -Math::Forward);
}

TEST_F(Transforms, ParentingUnderAnInactiveObjectDeactivates) {
    Engine::SceneObject& hidden = world.CreateObject("Hidden");
    hidden.SetActive(false);
    // The child's own active flag is left alone; what changes is the state it gets from its
    // ancestors. That is why moving it back under an active parent is enough to wake it.
    child.SetParent(&hidden.GetTransform());
    EXPECT_FALSE(child.Object().ActiveInHierarchy());
    child.SetParent(&parent);
    EXPECT_TRUE(child.Object().ActiveInHierarchy());
}

} // namespace
