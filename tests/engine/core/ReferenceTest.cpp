// Weak references and manager Instances: a dead handle is a logged error,
// never a crash, and the frame goes on.
#include "engine/core/Event.h"
#include "engine/core/Instance.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

// Checks what happens when a weak handle or a manager instance outlives its object. The components
// follow their handles in OnFrame without checking; the world is expected to log the failure, skip
// the rest of that callback and carry on, so tests compare counters with the captured log. Other
// tests destroy parents and unload scenes to see which handles die, which objects are kept, and
// whether subscribers can still reach their publisher in their last hooks.
class Target : public Engine::Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
};

class Pointer : public Engine::Component {
public:
    Engine::Ref<Target> m_target;
    int frames = 0;
    void OnFrame() override {
        // Counted before the handle is followed, so a frame whose next line throws is still seen.
        ++frames;
        m_target->Hit();
    }
};

class Manager : public Engine::Component {
public:
    // One slot for the whole program, independent of any world. It must be reset by the test that
    // fills it.
    static inline Engine::ManagerInstance<Manager> Instance;
    int id = 0;
    int uses = 0;
    void Use() { ++uses; }
    // Each manager overwrites the slot as it is created, which is why the latest one wins.
    void OnCreated() override { Instance.Set(*this); }
};

// Uses the manager every frame without checking, as gameplay code does.
class ManagerUser : public Engine::Component {
public:
    // Counts callbacks entered, while after counts those that got past the manager call. The
    // difference is the number of failed uses.
    int before = 0;
    int after = 0;
    void OnFrame() override {
        ++before;
        Manager::Instance()->Use();
        ++after;
    }
};

TEST(References, MissingReferenceIsLoggedNamingComponentAndCallback) {
    // Declared before the world and so destroyed after it, which lets it catch lines logged during
    // the world's teardown too.
    Engine::LogCapture log;
    Engine::World world;
    Engine::SceneObject& player = world.CreateObject("Player");
    Engine::SceneObject& camera = world.CreateObject("Camera", &player.GetTransform());
    // Its target is never assigned, while the Door's is assigned and then destroyed. The log must
    // word the two cases differently.
    Pointer& unset = camera.AddComponent<Pointer>();
    Pointer& dangling = world.CreateObject("Door").AddComponent<Pointer>();
    Engine::SceneObject& targetObject = world.CreateObject("Target");
    dangling.m_target = targetObject.AddComponent<Target>();
    Pointer& fine = world.CreateObject("Fine").AddComponent<Pointer>();
    fine.m_target = world.CreateObject("Other").AddComponent<Target>();
    world.Destroy(targetObject);

    world.StepFrames(2, 0.1f);
    EXPECT_EQ(unset.frames, 2) << "the frame goes on, and so does the next one";
    EXPECT_EQ(dangling.frames, 2);
    EXPECT_EQ(fine.m_target->hits, 2);
    // Two failing components over two frames make four errors; Fine adds none.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnFrame of Player/Camera ("));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "was never set"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnFrame of Door ("));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "has been destroyed"));
}

TEST(References, HandlesSeeDestructionInAnyOrder) {
    Engine::World world;
    Engine::SceneObject& a = world.CreateObject("A");
    Engine::SceneObject& child = world.CreateObject("Child", &a.GetTransform());
    Engine::Ref<Target> onChild = child.AddComponent<Target>();
    Engine::Ref<Engine::SceneObject> childObject = child;
    Engine::Ref<Engine::Transform> childTransform = child.GetTransform();
    EXPECT_TRUE(onChild && childObject && childTransform);
    // From here the references a and child dangle; only the handles may be asked.
    world.Destroy(a); // the parent takes its children along
    EXPECT_FALSE(onChild.IsValid());
    EXPECT_FALSE(childObject.IsValid());
    EXPECT_FALSE(childTransform.IsValid());
    // The arrow throws on a dead handle, whereas IsValid and the comparison with nullptr just
    // report it.
    EXPECT_THROW(onChild->Hit(), Engine::MissingReferenceError);
    EXPECT_TRUE(onChild == nullptr);
}

TEST(References, InstanceIsTheLastCreatedAndOutlivesItsScene) {
    Engine::LogCapture log;
    Engine::World world;
    Engine::SceneObject& user = world.CreateObject("Player");
    ManagerUser& caller = user.AddComponent<ManagerUser>();
    // No manager exists yet, so this frame fails at the call: before becomes 1 and after stays 0.
    world.Step(0.1f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnFrame of Player (")) << "the caller is named";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Manager::Instance() was never set"));

    Engine::Scene& first = world.CreateScene("First");
    world.CreateObject("M1", nullptr, &first).AddComponent<Manager>().id = 1;
    Engine::Scene& second = world.CreateScene("Second");
    Manager& two = world.CreateObject("M2", nullptr, &second).AddComponent<Manager>();
    two.id = 2;
    EXPECT_EQ(Manager::Instance(), &two) << "the last created wins";
    world.Step(0.1f);
    EXPECT_EQ(two.uses, 1);

    // Destroys the manager in the slot, so two must not be used any more. The first manager is
    // still alive in its own scene.
    world.UnloadScene(second);
    // Drops the errors of the first frame so that the count covers the next step alone.
    log.Clear();
    world.Step(0.1f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << "one line per use, nothing further";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "OnFrame of Player ("));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Manager::Instance() is dead: the scene that held"));
    // Three frames were stepped: without a manager, with a live one and with a dead one. Only the
    // middle one finished.
    EXPECT_EQ(caller.before, 3);
    EXPECT_EQ(caller.after, 1) << "the rest of the callback is skipped";
    EXPECT_FALSE(Manager::Instance()) << "the first manager does not come back";

    Engine::Scene& third = world.CreateScene("Third");
    world.CreateObject("M3", nullptr, &third).AddComponent<Manager>().id = 3;
    EXPECT_EQ(Manager::Instance()->id, 3);
    // The slot would otherwise keep referring to a manager of this world after the test ends.
    Manager::Instance.Reset();
}

TEST(References, ObjectsKeptAcrossLoadsSurviveTheUnload) {
    Engine::World world;
    Engine::Scene& level = world.CreateScene("Level");
    Engine::SceneObject& keeper = world.CreateObject("Keeper", nullptr, &level);
    Engine::Ref<Target> kept = world.CreateObject("Inner", &keeper.GetTransform()).AddComponent<Target>();
    Engine::Ref<Target> lost = world.CreateObject("Lost", nullptr, &level).AddComponent<Target>();
    // Only the root is named, but the component checked below sits on its child: the whole subtree
    // moves to the persistent scene and escapes the unload.
    world.KeepAcrossLoads(keeper);
    world.UnloadScene(level);
    EXPECT_TRUE(kept.IsValid());
    EXPECT_FALSE(lost.IsValid());
    EXPECT_EQ(&kept->Object().GetScene(), &world.PersistentScene());
}

} // namespace

namespace {

// A publisher with a per-component event, and a subscriber that holds it by
// handle and unsubscribes when disabled, as every subscriber in the game does.
class Publisher : public Engine::Component {
public:
    Engine::Event<void(int)> OnSomething;
};

class Subscriber : public Engine::Component {
public:
    Engine::Ref<Publisher> m_publisher;
    int heard = 0;
    void Hear(int) { ++heard; }
    void OnEnabled() override {
        // Enabling can happen before the publisher is assigned, and following an unset handle
        // would throw, so nothing is subscribed in that case.
        if (m_publisher.WasSet()) m_publisher->OnSomething.Add(this, &Subscriber::Hear);
    }
    // Follows the handle without a check, so the publisher must still be reachable here even when
    // it is being destroyed in the same operation. Otherwise the failure would show up as a logged
    // error.
    void OnDisabled() override { m_publisher->OnSomething.Remove(this, &Subscriber::Hear); }
    // The count itself is dropped; following the handle is the point, as this is the subscriber's
    // last hook.
    void OnDestroyed() override { (void)m_publisher->OnSomething.Count(); }
};

TEST(References, UnloadingAndDestroyingNeverLoseHandlesMidGoodbye) {
    Engine::LogCapture log;
    {
        Engine::World world;
        // Runs two layouts: first both objects are roots and the scene is unloaded, then the
        // subscriber is the publisher's child and the parent is destroyed.
        for (bool childFirst : {false, true}) {
            Engine::Scene& scene = world.CreateScene("Level");
            // The publisher goes first in either case: a root before the
            // subscriber, or the subscriber's own parent.
            Engine::SceneObject& pubObject = world.CreateObject("Publisher", nullptr, &scene);
            Publisher& publisher = pubObject.AddComponent<Publisher>();
            Engine::SceneObject& subObject =
                world.CreateObject("Subscriber", childFirst ? &pubObject.GetTransform() : nullptr, &scene);
            // Holds back OnEnabled until the handle is assigned. On an active object the hook
            // would run inside AddComponent, find no publisher and subscribe to nothing.
            subObject.SetActive(false);
            Subscriber& subscriber = subObject.AddComponent<Subscriber>();
            subscriber.m_publisher = publisher;
            subObject.SetActive(true);
            publisher.OnSomething.Raise(1);
            // Makes sure the subscription took place, so that the goodbye hooks have something to
            // remove.
            EXPECT_EQ(subscriber.heard, 1);
            if (childFirst) world.Destroy(pubObject);
            else world.UnloadScene(scene);
            // The second layout leaves an empty scene behind, which is unloaded here.
            if (childFirst) world.UnloadScene(scene);
        }
        // And the world's own teardown, with a scene still loaded.
        Engine::SceneObject& pubObject = world.CreateObject("Publisher");
        Engine::SceneObject& subObject = world.CreateObject("Subscriber");
        subObject.SetActive(false);
        subObject.AddComponent<Subscriber>().m_publisher = pubObject.AddComponent<Publisher>();
        subObject.SetActive(true);
    }
    // Checked after the inner block, when the world is gone and its teardown has been logged as
    // well. On failure the first captured line is printed.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().front().text);
}

} // namespace
