// Scene changes replace every loaded scene, keep what was marked to
// survive, and release the assets nothing refers to any more.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace SceneTests;

namespace {

// Steps frames until the operation is done (reading runs on a worker).
int StepUntilDone(Engine::World& world, const Engine::LoadOperation& op) {
    // The count is returned because callers compare it with how often a per-frame routine ran.
    int frames = 0;
    // A wall-clock limit, so a load that never ends fails the caller's check instead of hanging
    // the test run. The steady clock does not jump when the system time is changed.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op.IsDone() && std::chrono::steady_clock::now() < giveUp) {
        world.Step(0.02f);
        ++frames;
        // Gives the worker some time between frames; without the pause the loop would spin through
        // a great many frames while the file is being read.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return frames;
}

} // namespace

TEST(SceneLoader, ReplacesEveryLoadedSceneAndKeepsSurvivorsRunning) {
    AssetFolder folder;
    folder.Write("scenes/Menu.json", R"({"objects": [
        {"name": "Manager", "components": [{"type": "Ticker"}]},
        {"name": "Title", "tag": "Title"}]})");
    folder.Write("scenes/Level.json", R"({"objects": [{"name": "Player", "tag": "Player",
        "components": [{"type": "Recorder"}]}]})");
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    ASSERT_TRUE(loader.LoadNow("Menu"));
    auto manager = world.FindByName("Manager");
    // Marks Manager alone, so Title shows what happens to an unmarked object of the same scene.
    world.KeepAcrossLoads(*manager);
    world.StepFrames(3, 0.02f);
    auto ticker = manager->FindComponent<Ticker>();
    ASSERT_EQ(ticker->ticks, 3);
    // Holds a reference, not a plain pointer, because it is asked about after its target has been
    // destroyed.
    Engine::Ref<Engine::SceneObject> title(world.FindWithTag("Title"));

    // Starts after Menu has loaded, so the first sceneLoaded entry below belongs to Level.
    Engine::Trace::Capture trace;
    auto op = loader.LoadAsync("Level");
    EXPECT_FALSE(op->IsDone()); // returns at once
    // The count is needed for the tick checks: if the load takes 5 frames, the ticker must stand
    // at 3 + 5 = 8, and at 9 after one more step.
    const int frames = StepUntilDone(world, *op);
    ASSERT_TRUE(op->Succeeded());

    EXPECT_FALSE(title.IsValid()) << "the menu went";
    EXPECT_NE(world.FindWithTag("Player"), nullptr);
    // Level does not stand alone: a second scene stays in the list behind it. The test with queued
    // loads also counts two, although it keeps no object.
    ASSERT_EQ(world.Scenes().size(), 2u);
    EXPECT_EQ(world.Scenes()[0]->Name(), "Level");
    EXPECT_EQ(&world.ActiveScene(), world.Scenes()[0]);
    // The kept object's routine ran every frame of the load and goes on.
    EXPECT_EQ(ticker->ticks, 3 + frames);
    world.Step(0.02f);
    EXPECT_EQ(ticker->ticks, 4 + frames);
    // Menu is the one scene reported as unloaded, so the scene that remains beside Level must not
    // show up here.
    ASSERT_EQ(trace.Of("sceneUnloaded").size(), 1u);
    EXPECT_EQ(trace.Of("sceneUnloaded")[0]["scene"], "Menu");
    EXPECT_EQ(trace.Of("sceneLoaded")[0]["scene"], "Level");
}

TEST(SceneLoader, HalfBuiltScenesAreInvisibleToTheRunningGame) {
    // A tiny budget spreads the build over many frames; until it is done no
    // query finds the new objects and none of their hooks has run.
    AssetFolder folder;
    // Joins 300 objects named P0 to P299, with a comma before each but the first, since JSON
    // allows no trailing comma.
    std::string objects;
    for (int i = 0; i < 300; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "tag": "Player", "components": [{"type": "Ticker"}]})";
    folder.Write("scenes/Big.json", "{\"objects\": [" + objects + "]}");
    folder.Write("scenes/Small.json", R"({"objects": [{"name": "Old"}]})");
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    ASSERT_TRUE(loader.LoadNow("Small"));
    // Even with a budget of zero each frame must build something, or the load would never finish
    // and the loop below would run into its time limit.
    loader.SetBuildBudget(0.0f);
    auto op = loader.LoadAsync("Big");
    int framesWhileBuilding = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op->IsDone() && std::chrono::steady_clock::now() < giveUp) {
        // Asked before each step, while the load is still pending. The old scene must stay
        // complete and findable until the new one takes over in a single change.
        EXPECT_EQ(world.FindWithTag("Player"), nullptr);
        EXPECT_NE(world.FindByName("Old"), nullptr);
        world.Step(0.02f);
        ++framesWhileBuilding;
    }
    ASSERT_TRUE(op->Succeeded());
    // Guards the test itself: a build finished within a frame or two would leave the checks in the
    // loop with no half-built scene to look at.
    EXPECT_GT(framesWhileBuilding, 2);
    EXPECT_EQ(world.FindByName("Old"), nullptr);
    EXPECT_NE(world.FindWithTag("Player"), nullptr);
}

TEST(SceneLoader, AssetsAreSharedByPathAndReleasedWhenNoSceneHoldsThem) {
    AssetFolder folder;
    folder.Write("notes/Shared.json", R"({"type": "SceneTests::Note", "fields": {"m_text": "both"}})");
    // Makes a chain: Linked is held by B, and Deep just by Linked, so Deep must go when Linked
    // goes.
    folder.Write("notes/Linked.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/Deep.json"}})");
    folder.Write("notes/Deep.json", R"({"type": "SceneTests::Note"})");
    folder.Write("scenes/One.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Everything", "fields": {"m_note": "notes/Shared.json"}}]},
        {"name": "B", "components": [{"type": "Everything", "fields": {"m_notes": ["notes/Shared.json", "notes/Linked.json"]}}]}]})");
    folder.Write("scenes/Two.json", R"({"objects": [
        {"name": "C", "components": [{"type": "Everything", "fields": {"m_note": "notes/Shared.json"}}]}]})");
    folder.Write("scenes/Empty.json", R"({"objects": []})");

    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    ASSERT_TRUE(loader.LoadNow("One"));
    auto a = world.FindByName("A")->FindComponent<Everything>();
    auto b = world.FindByName("B")->FindComponent<Everything>();
    EXPECT_EQ(a->m_note.Get(), b->m_notes[0].Get());
    // Loading from code goes through the same cache as the scene's fields, so the pointer is the
    // same.
    EXPECT_EQ(Engine::Assets::Load<Note>("notes/Shared.json").get(), a->m_note.Get());
    // Both references are taken now because B goes away with its scene. They watch without keeping
    // the notes alive, as the checks after the unload show.
    Engine::Ref<Note> deep = b->m_notes[1]->m_next;
    Engine::Ref<Note> linked = b->m_notes[1];

    // The next scene still names Shared; Linked and Deep are only the old scene's.
    ASSERT_TRUE(loader.LoadNow("Two"));
    // The work is done by the following frame, so the handle is checked after one step.
    auto unload = loader.UnloadUnusedAssets();
    world.Step(0.02f);
    ASSERT_TRUE(unload->IsDone());
    auto c = world.FindByName("C")->FindComponent<Everything>();
    EXPECT_TRUE(c->m_note.IsValid());
    EXPECT_FALSE(linked.IsValid());
    EXPECT_FALSE(deep.IsValid());
    EXPECT_TRUE(Engine::Assets::IsCached("notes/Shared.json"));
    // Deep was never named by a scene, just by Linked. The unload has to follow references from
    // asset to asset in order to drop it as well.
    EXPECT_FALSE(Engine::Assets::IsCached("notes/Deep.json"));

    // Watches Shared while its last user goes away. Loading Empty leaves it cached, and the next
    // unload step releases it.
    Engine::Ref<Note> shared = c->m_note;
    ASSERT_TRUE(loader.LoadNow("Empty"));
    EXPECT_TRUE(shared.IsValid()) << "released only by the unload step";
    // The handle may be dropped; the unload still happens in the next frame.
    loader.UnloadUnusedAssets();
    world.Step(0.02f);
    EXPECT_FALSE(shared.IsValid());
    EXPECT_EQ(Engine::Assets::CachedCount(), 0u);
}

TEST(SceneLoader, AssetsReferringToEachOtherInALoopAreRefused) {
    AssetFolder folder;
    // Ping needs Pong and Pong needs Ping, so a loader that simply followed m_next would recurse
    // until the stack ran out.
    folder.Write("notes/Ping.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/Pong.json"}})");
    folder.Write("notes/Pong.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/Ping.json"}})");
    std::string error;
    // This overload reports failure by returning null and filling the error text, so no world or
    // scene is needed.
    EXPECT_EQ(Engine::Assets::Load("notes/Ping.json", typeid(Note), error), nullptr);
    EXPECT_NE(error.find("loop"), std::string::npos) << error;
}

TEST(SceneLoader, LoadsQueuedInARowEndOnTheLast) {
    AssetFolder folder;
    folder.Write("scenes/One.json", R"({"objects": [{"name": "One"}]})");
    folder.Write("scenes/Two.json", R"({"objects": [{"name": "Two"}]})");
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    auto first = loader.LoadAsync("One");
    // Queued before a single frame has run, so the first load is still pending here.
    auto second = loader.LoadAsync("Two");
    // Waiting for the second is enough, since loads finish in the order they were queued. The
    // first is not cancelled: it succeeds, and its scene is then replaced by Two.
    StepUntilDone(world, *second);
    EXPECT_TRUE(first->Succeeded());
    EXPECT_TRUE(second->Succeeded());
    ASSERT_EQ(world.Scenes().size(), 2u);
    EXPECT_EQ(world.Scenes()[0]->Name(), "Two");
}

TEST(SceneLoader, AKeptObjectKeepsTheAssetsItsOldSceneGaveIt) {
    AssetFolder folder;
    // Kept refers on to Chained, so the kept object needs both notes, although it names just the
    // first. Dropped belongs to an object that is not kept.
    folder.Write("notes/Kept.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/Chained.json"}})");
    folder.Write("notes/Chained.json", R"({"type": "SceneTests::Note"})");
    folder.Write("notes/Dropped.json", R"({"type": "SceneTests::Note"})");
    folder.Write("scenes/Menu.json", R"({"objects": [
        {"name": "Manager", "components": [{"type": "Everything", "fields": {"m_notes": ["notes/Kept.json"]}}]},
        {"name": "Other", "components": [{"type": "Everything", "fields": {"m_note": "notes/Dropped.json"}}]}]})");
    folder.Write("scenes/Empty.json", R"({"objects": []})");
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    ASSERT_TRUE(loader.LoadNow("Menu"));
    auto manager = world.FindByName("Manager");
    world.KeepAcrossLoads(*manager);
    // Taken before the load, because Other is destroyed with its scene.
    Engine::Ref<Note> dropped = world.FindByName("Other")->FindComponent<Everything>()->m_note;
    ASSERT_TRUE(loader.LoadNow("Empty"));
    auto op = loader.UnloadUnusedAssets();
    world.Step(0.02f);
    ASSERT_TRUE(op->Succeeded());
    auto e = manager->FindComponent<Everything>();
    ASSERT_TRUE(e->m_notes[0].IsValid());
    // The unload must start from kept objects too and follow their assets onward; looking at the
    // newly loaded scene alone would release both notes.
    EXPECT_TRUE(e->m_notes[0]->m_next.IsValid());
    // The counterpart: the unload did run and did release what no object uses, so the two checks
    // above are not passing by idleness.
    EXPECT_FALSE(dropped.IsValid());
}

TEST(SceneLoader, LoadNowRefusesInsideAFrame) {
    AssetFolder folder;
    // The scene exists and is valid, so the refusal cannot come from a missing file.
    folder.Write("scenes/Empty.json", R"({"objects": []})");
    Engine::World world;
    struct Impatient final : Engine::Component {
        // Starts as true, so the check fails if OnFrame never runs.
        bool result = true;
        // Runs in the middle of Step. Changing scenes at once would tear down objects, this
        // component among them, while the frame is still using them.
        void OnFrame() override { result = GetWorld().Service<Engine::SceneLoader>().LoadNow("Empty"); }
    };
    Impatient& c = world.CreateObject("Impatient").AddComponent<Impatient>();
    Engine::LogCapture log;
    world.Step(0.02f);
    EXPECT_FALSE(c.result);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "use LoadAsync"));
}
