// Many objects going at once: what survives keeps its order, what goes says
// goodbye exactly once, and goodbyes that destroy or unload more are safe.
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;

std::vector<std::string> g_goodbyes;

class Goodbye : public Engine::Component {
public:
    void OnDestroyed() override { g_goodbyes.push_back(Object().Name()); }
};

// Destroys the objects it is given from its frame hook.
class Doomer : public Engine::Component {
public:
    std::vector<Engine::SceneObject*> doomed;
    void OnFrame() override {
        for (Engine::SceneObject* o : doomed) GetWorld().Destroy(*o);
        doomed.clear();
    }
};

// On its way out, destroys another object and unloads another scene.
class TakesOthersAlong : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> other;
    Engine::Scene* scene = nullptr;
    void OnDestroyed() override {
        if (other) GetWorld().Destroy(*other);
        if (scene) GetWorld().UnloadScene(*scene);
    }
};

std::vector<std::string> Names(const Engine::Scene& scene) {
    std::vector<std::string> out;
    for (const auto& o : scene.Objects()) out.push_back(o->Name());
    return out;
}

class Destruction : public ::testing::Test {
protected:
    void SetUp() override { g_goodbyes.clear(); }
    Engine::World world;
};

TEST_F(Destruction, ManyDestroyedInOneFrameGoAtItsEndAndSurvivorsKeepTheirOrder) {
    Engine::Scene& scene = world.CreateScene("Level");
    Doomer& doomer = world.CreateObject("Doomer", nullptr, &scene).AddComponent<Doomer>();
    std::vector<Engine::Ref<Engine::SceneObject>> handles;
    for (int i = 0; i < 6; ++i) {
        Engine::SceneObject& root = world.CreateObject("R" + std::to_string(i), nullptr, &scene);
        root.AddComponent<Goodbye>();
        world.CreateObject("R" + std::to_string(i) + "c", &root.GetTransform()).AddComponent<Goodbye>();
        handles.emplace_back(root);
        if (i % 2 == 0) doomer.doomed.push_back(&root);
    }
    // A child destroyed along with its parent, and an object asked twice.
    doomer.doomed.push_back(&handles[0]->GetTransform().GetChild(0).Object());
    doomer.doomed.push_back(handles[2].Get());
    world.Step(kFrame);

    EXPECT_EQ(g_goodbyes, (std::vector<std::string>{"R0", "R0c", "R2", "R2c", "R4", "R4c"}));
    EXPECT_EQ(Names(scene), (std::vector<std::string>{"Doomer", "R1", "R1c", "R3", "R3c", "R5", "R5c"}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(handles[static_cast<size_t>(i)].IsValid(), i % 2 == 1) << i;
    world.Step(kFrame); // nothing left over to destroy twice
    EXPECT_EQ(g_goodbyes.size(), 6u);
}

TEST_F(Destruction, GoodbyesThatDestroyAndUnloadMoreAreSafe) {
    // Whichever goes first, the victim is gone (perhaps freed) before the
    // other scene is unloaded from a goodbye, and nothing says it twice.
    struct Case {
        bool victimFirst;
        std::vector<std::string> goodbyes;
    };
    const Case cases[] = {
        {false, {"First", "O0", "O1", "O2", "Victim"}},
        {true, {"Victim", "First", "O0", "O1", "O2"}},
    };
    for (const Case& c : cases) {
        g_goodbyes.clear();
        Engine::World w;
        Engine::Scene& level = w.CreateScene("Level");
        Engine::Scene& other = w.CreateScene("Other");
        for (int i = 0; i < 3; ++i) w.CreateObject("O" + std::to_string(i), nullptr, &other).AddComponent<Goodbye>();
        Engine::SceneObject& victim = w.CreateObject("Victim", nullptr, &level);
        victim.AddComponent<Goodbye>();
        Engine::SceneObject& first = w.CreateObject("First", nullptr, &level);
        first.AddComponent<Goodbye>();
        TakesOthersAlong& along = first.AddComponent<TakesOthersAlong>();
        along.other = victim;
        along.scene = &other;
        Doomer& doomer = w.CreateObject("Doomer", nullptr, &level).AddComponent<Doomer>();
        doomer.doomed = c.victimFirst ? std::vector<Engine::SceneObject*>{&victim, &first}
                                      : std::vector<Engine::SceneObject*>{&first, &victim};
        w.Step(kFrame);

        EXPECT_EQ(g_goodbyes, c.goodbyes) << "victim first: " << c.victimFirst;
        EXPECT_EQ(Names(level), (std::vector<std::string>{"Doomer"}));
        EXPECT_EQ(w.FindScene("Other"), nullptr);
    }
}

TEST_F(Destruction, UnloadingTakesObjectsAlreadyQueuedToGo) {
    Engine::Scene& level = world.CreateScene("Level");
    Doomer& doomer = world.CreateObject("Doomer", nullptr, &level).AddComponent<Doomer>();
    Engine::SceneObject& parent = world.CreateObject("P", nullptr, &level);
    parent.AddComponent<Goodbye>();
    Engine::SceneObject& child = world.CreateObject("C", &parent.GetTransform());
    child.AddComponent<Goodbye>();
    Engine::Ref<Engine::SceneObject> childHandle(child);

    // The child is queued to go at the end of the frame; the scene goes first.
    class Unloader : public Engine::Component {
    public:
        Engine::Scene* scene = nullptr;
        void OnLateFrame() override {
            if (scene) GetWorld().UnloadScene(*std::exchange(scene, nullptr));
        }
    };
    doomer.doomed = {&child};
    world.CreateObject("Unloader", nullptr, &world.PersistentScene()).AddComponent<Unloader>().scene = &level;
    world.Step(kFrame);

    EXPECT_EQ(g_goodbyes, (std::vector<std::string>{"P", "C"}));
    EXPECT_FALSE(childHandle.IsValid());
    EXPECT_EQ(world.FindScene("Level"), nullptr);
}

} // namespace

namespace {

// Unloads a scene from its first frame, while that scene's components still
// wait for theirs later in the same queue.
class UnloadsOnFirstFrame : public Engine::Component {
public:
    Engine::Scene* scene = nullptr;
    void OnFirstFrame() override { GetWorld().UnloadScene(*scene); }
};

class Starts : public Engine::Component {
public:
    static inline int started = 0;
    void OnFirstFrame() override { ++started; }
};

TEST(DestructionQueue, UnloadingFromAFirstFrameTakesTheUnloadedOnesOutOfTheQueue) {
    Engine::World world;
    Engine::Scene& level = world.CreateScene("Level");
    Engine::Scene& other = world.CreateScene("Other");
    world.CreateObject("Unloader", nullptr, &level).AddComponent<UnloadsOnFirstFrame>().scene = &other;
    for (int i = 0; i < 50; ++i) world.CreateObject("Doomed", nullptr, &other).AddComponent<Starts>();
    world.CreateObject("Survivor", nullptr, &level).AddComponent<Starts>();
    Starts::started = 0;
    world.Step(kFrame);
    EXPECT_EQ(Starts::started, 1) << "only the survivor starts; the unloaded ones are never touched";
    EXPECT_EQ(world.FindScene("Other"), nullptr);
}

} // namespace
