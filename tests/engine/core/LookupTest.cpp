// Finding components and objects: by type, by interface, by tag, in the
// loaded scenes, and children in order.
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

// Checks how components and objects are found in small worlds built for each test. Components are
// looked up by their own type and by this interface, which Reacts inherits beside Component, so a
// search has to work for a type that is not itself a component. Inactive objects and disabled
// components serve as decoys that a search should pass over.
class IReactionLike {
public:
    virtual ~IReactionLike() = default;
    virtual int Kind() const = 0;
};

class Plain : public Engine::Component {};
class Reacts : public Engine::Component, public IReactionLike {
public:
    // Tells two Reacts on the same object apart when they are seen only through the interface.
    int kind = 0;
    int Kind() const override { return kind; }
};

TEST(Lookups, FirstComponentOfATypeAndOfAnInterface) {
    Engine::World world;
    Engine::SceneObject& o = world.CreateObject("O");
    Plain& plain = o.AddComponent<Plain>();
    o.AddComponent<Reacts>().kind = 1;
    o.AddComponent<Reacts>().kind = 2;
    EXPECT_EQ(o.GetComponent<Plain>().TryGet(), &plain);
    ASSERT_TRUE(o.GetComponent<IReactionLike>());
    // Both Reacts match, and the one added first is returned.
    EXPECT_EQ(o.GetComponent<IReactionLike>()->Kind(), 1);
    EXPECT_EQ(o.GetComponents<IReactionLike>().size(), 2u);
    // A missing component gives a handle that tests false, not an error.
    EXPECT_FALSE(world.CreateObject("Empty").GetComponent<Plain>());
}

TEST(Lookups, ObjectWithATagIsAnActiveOne) {
    Engine::World world;
    Engine::SceneObject& hidden = world.CreateObject("Hidden");
    hidden.SetTag("Player");
    // Created first and tagged the same, so a search that ignored activity would return this
    // object before the player.
    hidden.SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
    Engine::SceneObject& player = world.CreateObject("Player");
    player.SetTag("Player");
    EXPECT_EQ(world.FindWithTag("Player"), &player);
    EXPECT_TRUE(player.CompareTag("Player"));
    EXPECT_EQ(world.CreateObject("Untagged").Tag(), "Untagged");
}

TEST(Lookups, FirstActiveComponentInTheLoadedScenes) {
    Engine::World world;
    Engine::Scene& a = world.CreateScene("A");
    Engine::Scene& b = world.CreateScene("B");
    Engine::SceneObject& inactive = world.CreateObject("Off", nullptr, &a);
    inactive.AddComponent<Reacts>().kind = 1;
    inactive.SetActive(false);
    // The second kind of decoy: its object is active and only the component is off. Both decoys
    // were made before the wanted one.
    Reacts& disabled = world.CreateObject("Disabled", nullptr, &a).AddComponent<Reacts>();
    disabled.SetEnabled(false);
    Reacts& wanted = world.CreateObject("On", nullptr, &b).AddComponent<Reacts>();
    EXPECT_EQ(world.FindFirstActive<Reacts>(), &wanted);
    EXPECT_EQ(world.FindFirstActive<IReactionLike>(), &wanted);
    EXPECT_EQ(world.FindAllActive<Reacts>().size(), 1u);
    // Takes the only active match away. The decoys in scene A remain and still do not count.
    world.UnloadScene(b);
    EXPECT_EQ(world.FindFirstActive<Reacts>(), nullptr);
}

TEST(Lookups, ChildrenInOrderAndByPath) {
    Engine::World world;
    Engine::SceneObject& root = world.CreateObject("Root");
    Engine::Transform& r = root.GetTransform();
    Engine::SceneObject& first = world.CreateObject("First", &r);
    Engine::SceneObject& second = world.CreateObject("Second", &r);
    Engine::SceneObject& leaf = world.CreateObject("Leaf", &second.GetTransform());
    leaf.AddComponent<Plain>();
    ASSERT_EQ(r.ChildCount(), 2u);
    EXPECT_EQ(&r.GetChild(0), &first.GetTransform());
    EXPECT_EQ(&r.GetChild(1), &second.GetTransform());
    // The path starts below the transform searched, so "Root" is left out, whereas Path() of the
    // leaf includes it.
    EXPECT_EQ(r.Find("Second/Leaf"), &leaf.GetTransform());
    EXPECT_EQ(r.Find("Second/Nope"), nullptr);
    EXPECT_EQ(leaf.Path(), "Root/Second/Leaf");
    EXPECT_TRUE(root.GetComponentInChildren<Plain>());
    // The leaf's own flag stays on; its parent alone hides it from the default search. Passing
    // true includes inactive objects.
    second.SetActive(false);
    EXPECT_FALSE(root.GetComponentInChildren<Plain>());
    EXPECT_TRUE(root.GetComponentInChildren<Plain>(true));
}

} // namespace
