// Each world has its own assets folder, cache and trace: two worlds never
// see each other's files or lines, and a world that goes while a worker
// reads its scene leaves nothing behind that the worker could reach.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Trace.h"
#include "engine/platform/Worker.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace SceneTests;

namespace {

// A folder whose scene "Room" holds one object, `name`, that keeps the note
// notes/Shared.json, whose text is `text`.
void WriteRoom(const AssetFolder& folder, const std::string& name, const std::string& text) {
    folder.Write("notes/Shared.json", R"({"type": "SceneTests::Note", "fields": {"m_text": ")" + text + R"("}})");
    folder.Write("scenes/Room.json", R"({"objects": [{"name": ")" + name +
                                         R"(", "components": [{"type": "Everything", "fields": {"m_note": "notes/Shared.json"}}]}]})");
}

bool WaitForIdleWorkers() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Engine::Platform::GetWorkers().Busy() > 0) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        Engine::Platform::GetWorkers().RunBetweenFrames(0.01); // where workers have no threads
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WorldAssets, TwoWorldsKeepTheirOwnFolderCacheAndTrace) {
    AssetFolder a, b; // the last one made is the folder new worlds start from
    WriteRoom(a, "FromA", "a's note");
    WriteRoom(b, "FromB", "b's note");
    Engine::World first, second;
    Engine::Assets::Of(first).SetRoot(a.Path().string());
    EXPECT_EQ(Engine::Assets::Of(second).Root(), b.Path().string()) << "a world starts from the process's folder";
    Engine::Trace::Capture firstTrace(first), secondTrace(second);

    ASSERT_TRUE(first.Service<Engine::SceneLoader>().LoadNow("Room"));
    ASSERT_TRUE(second.Service<Engine::SceneLoader>().LoadNow("Room"));
    EXPECT_TRUE(first.FindByName("FromA") && !first.FindByName("FromB"));
    EXPECT_TRUE(second.FindByName("FromB") && !second.FindByName("FromA"));
    const Engine::Ref<Everything> inFirst = first.FindFirstActive<Everything>();
    const Engine::Ref<Everything> inSecond = second.FindFirstActive<Everything>();
    ASSERT_TRUE(inFirst && inSecond && inFirst->m_note && inSecond->m_note);
    EXPECT_EQ(inFirst->m_note->m_text, "a's note") << "the same path, read from each world's own folder";
    EXPECT_EQ(inSecond->m_note->m_text, "b's note");

    // A new folder forgets that world's cache, and only that world's.
    Engine::Assets::Of(first).SetRoot(b.Path().string());
    EXPECT_FALSE(Engine::Assets::Of(first).IsCached("notes/Shared.json"));
    EXPECT_TRUE(Engine::Assets::Of(second).IsCached("notes/Shared.json"));
    {
        Engine::World third;
        EXPECT_EQ(Engine::Assets::Of(third).CachedCount(), 0u) << "a new world reads afresh";
    }

    // The older world's object hides outside any frame, while the newer one
    // is the current world: the line is still the older one's, at its frame.
    second.StepFrames(3, 0.02f);
    first.FindByName("FromA")->SetActive(false);
    EXPECT_EQ(firstTrace.Of("sceneLoaded").size(), 1u);
    EXPECT_EQ(secondTrace.Of("sceneLoaded").size(), 1u);
    ASSERT_EQ(firstTrace.Of("hidden").size(), 1u);
    EXPECT_EQ(firstTrace.Of("hidden")[0]["frame"], 0);
    EXPECT_TRUE(secondTrace.Of("hidden").empty()) << "the first world's lines are its own";
}

// The worker holds the world's store, never the world: the world may go at
// any moment of the read (run under ASan too), and the store goes with the
// worker's last look at it.
TEST(WorldAssets, AWorldThatGoesWhileItsSceneIsReadLeavesTheWorkerNothingToReach) {
    AssetFolder folder;
    std::string objects;
    for (int i = 0; i < 400; ++i) {
        const std::string note = "notes/N" + std::to_string(i) + ".json";
        folder.Write(note, R"({"type": "SceneTests::Note", "fields": {"m_text": "page )" + std::to_string(i) + R"("}})");
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                   R"(", "components": [{"type": "Everything", "fields": {"m_note": ")" + note + R"("}}]})";
    }
    folder.Write("scenes/Big.json", "{\"objects\": [" + objects + "]}");

    for (int wait : {0, 1, 3}) {
        std::weak_ptr<Engine::AssetStore> store;
        auto world = std::make_unique<Engine::World>();
        Engine::Trace::Capture trace(*world); // outlives its world
        store = Engine::Assets::Share(*world);
        auto op = world->Service<Engine::SceneLoader>().LoadAsync("Big");
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        world.reset();
        ASSERT_TRUE(WaitForIdleWorkers()) << "a cancelled read stops";
        EXPECT_TRUE(store.expired()) << "the worker let the store go";
        EXPECT_FALSE(op->IsDone()) << "nobody finishes the load of a world that went";
    }

    Engine::World next;
    EXPECT_EQ(Engine::Assets::Of(next).CachedCount(), 0u);
    ASSERT_TRUE(next.Service<Engine::SceneLoader>().LoadNow("Big"));
    EXPECT_EQ(Engine::Assets::Of(next).CachedCount(), 400u);
}

} // namespace
