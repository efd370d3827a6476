// The pose version: the cheap signal that tells caches of world-space data
// (renderer bounds) that a transform or one of its ancestors has moved.
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Engine::Transform;
using Engine::Vector3;
namespace Math = Engine::Math;

// Members are built in the order written, so the world has to come first: each reference is taken
// from an object the world has just created. The grandparent and "elsewhere" are two separate
// roots; the child hangs two levels below the first.
struct Chain {
    Engine::World world;
    Transform& grandparent = world.CreateObject("Grandparent").GetTransform();
    Transform& parent = world.CreateObject("Parent", &grandparent).GetTransform();
    Transform& child = world.CreateObject("Child", &parent).GetTransform();
    Transform& sibling = world.CreateObject("Sibling", &grandparent).GetTransform();
    Transform& elsewhere = world.CreateObject("Elsewhere").GetTransform();
};

} // namespace

// Runs each way of changing a pose on its own and compares the child's version before and after.
// The number has to differ, but no step size or direction is asked of it.
TEST(TransformPoseVersion, EveryChangeToTheTransformOrAnAncestorChangesIt) {
    struct Case {
        const char* change;
        std::function<void(Chain&)> apply;
    };
    // The cases that keep the world pose while changing parent still count as changes: the version
    // follows the operation, not a comparison of the resulting pose.
    const Case cases[] = {
        {"own local position", [](Chain& c) { c.child.SetLocalPosition({1, 2, 3}); }},
        {"own local rotation", [](Chain& c) { c.child.SetLocalRotation(Math::Euler({0, 30, 0})); }},
        {"own local scale", [](Chain& c) { c.child.SetLocalScale({2, 2, 2}); }},
        {"own local Euler angles", [](Chain& c) { c.child.SetLocalEulerAngles({10, 0, 0}); }},
        {"own world position", [](Chain& c) { c.child.SetPosition({4, 0, 0}); }},
        {"own world rotation", [](Chain& c) { c.child.SetRotation(Math::Euler({0, 0, 45})); }},
        {"own world Euler angles", [](Chain& c) { c.child.SetEulerAngles({0, 0, 45}); }},
        {"own position and rotation", [](Chain& c) { c.child.SetPositionAndRotation({1, 0, 0}, Math::Euler({0, 90, 0})); }},
        {"Rotate about a local axis", [](Chain& c) { c.child.Rotate(Math::Up, 15.0f); }},
        {"Rotate by Euler angles", [](Chain& c) { c.child.Rotate(Vector3(0, 15, 0)); }},
        {"RotateWorld", [](Chain& c) { c.child.RotateWorld(Math::Up, 15.0f); }},
        {"LookAt", [](Chain& c) { c.child.LookAt({0, 0, 10}); }},
        {"new parent, world pose kept", [](Chain& c) { c.child.SetParent(&c.elsewhere, true); }},
        {"new parent, local pose kept", [](Chain& c) { c.child.SetParent(&c.elsewhere, false); }},
        {"no parent any more", [](Chain& c) { c.child.SetParent(nullptr); }},
        {"parent moved", [](Chain& c) { c.parent.SetLocalPosition({0, 1, 0}); }},
        {"parent scaled", [](Chain& c) { c.parent.SetLocalScale({1, 3, 1}); }},
        {"grandparent turned", [](Chain& c) { c.grandparent.Rotate(Math::Up, 5.0f); }},
        {"parent re-parented", [](Chain& c) { c.parent.SetParent(&c.elsewhere, false); }},
    };
    for (const Case& c : cases) {
        // A new hierarchy for each case, so that no earlier change can hide one that fails to
        // touch the version.
        Chain chain;
        const uint64_t before = chain.child.PoseVersion();
        c.apply(chain);
        const uint64_t after = chain.child.PoseVersion();
        EXPECT_NE(after, before) << c.change;
        // Zero must not come up as a version after a change, which leaves it free for a cache to
        // mean "nothing stored yet".
        EXPECT_NE(after, 0u) << c.change;
        // A second change, at the top of wherever the child hangs now, must be
        // told apart from the first.
        chain.child.Root().SetLocalPosition({0, 0, 7});
        // The root differs by case: the grandparent for most, "elsewhere" after a re-parenting
        // under it, the child itself once detached. A version that had lost track of its new
        // ancestors would stay at the old value here.
        EXPECT_NE(chain.child.PoseVersion(), after) << c.change << ", then the root moved";
    }
}

// The other half of the contract: a version that changed needlessly would still be correct but
// would make caches recompute for nothing.
TEST(TransformPoseVersion, ReadingOrMovingAnotherBranchLeavesItAlone) {
    Chain c;
    const uint64_t before = c.child.PoseVersion();
    (void)c.child.Position();
    (void)c.child.Rotation();
    (void)c.child.LocalToWorldMatrix();
    (void)c.child.TransformPoint({1, 1, 1});
    // The sibling shares the grandparent but is no ancestor of the child, so its move must not
    // count.
    c.sibling.SetLocalPosition({5, 0, 0});
    c.elsewhere.SetLocalEulerAngles({0, 90, 0});
    // Changes travel down the hierarchy, not up: gaining a child leaves the parent's own pose as
    // it was.
    c.world.CreateObject("NewChildOfTheChild", &c.child);
    c.world.Step(1.0f / 30.0f);
    EXPECT_EQ(c.child.PoseVersion(), before);
}
