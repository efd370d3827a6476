// Scene changes behind the fade, on the real loader: the overlay's colours,
// the cover held through a slow load, two changes asked at once, and the
// kept manager's routine outliving the scene it unloads.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "game/game_flow/SceneManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Systems::SceneManager::SceneManager;

namespace GameFlowTest {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// The boot scene as the game has it, with the first load left to the test.
const char* const kBoot = R"({"objects": [{"name": "SceneManager", "components": [
    {"type": "Engine::Canvas", "fields": {"sortOrder": 1000}},
    {"type": "Systems::SceneManager::DDOL"},
    {"type": "Systems::SceneManager::SceneManager", "fields": {"m_startingScene": "Menu",
        "m_background": "SceneManager/Overlay", "m_imageToChangecolor": "SceneManager/Overlay/Fade"}}],
    "children": [{"name": "Overlay", "active": false, "components": [{"type": "Engine::RectTransform"}],
        "children": [{"name": "Fade", "components": [{"type": "Engine::RectTransform"}, {"type": "Engine::Image"}]}]}]}]})";

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("scenes/Boot.json", kBoot);
        folder.Write("scenes/Menu.json", R"({"objects": [{"name": "MenuMark"}]})");
        folder.Write("scenes/Level.json", R"({"objects": [{"name": "LevelMark"}]})");
        std::string objects;
        for (int i = 0; i < 150; ++i) objects += std::string(i ? "," : "") + R"({"name": "Crate)" + std::to_string(i) + R"("})";
        folder.Write("scenes/Slow.json", "{\"objects\": [" + objects + "]}");
        loader.SetDeterministic(true);
        ASSERT_TRUE(loader.LoadNow("Boot"));
        manager = SceneManager::Instance().TryGet();
        ASSERT_NE(manager, nullptr);
        overlay = manager->m_background.TryGet();
        fade = manager->m_imageToChangecolor.TryGet();
    }

    // One frame, noting what the player would see of the overlay.
    struct Seen {
        bool covered;
        float alpha;
        bool menu, level, slow;
    };
    Seen Frame() {
        world.Step(kFrame);
        // The worker reads while the frames go by: give it real time to do so.
        if (loader.Busy()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        Seen s{overlay->ActiveSelf(), fade->GetColor().a, world.FindByName("MenuMark") != nullptr,
               world.FindByName("LevelMark") != nullptr, world.FindByName("Crate149") != nullptr};
        seen.push_back(s);
        return s;
    }
    // Frames until the overlay is hidden again.
    void RunTransition() {
        for (int i = 0; i < 3000 && (seen.empty() || seen.back().covered); ++i) Frame();
    }

    SceneTests::AssetFolder folder;
    Engine::World world;
    Engine::SceneLoader& loader = world.Service<Engine::SceneLoader>();
    SceneManager* manager = nullptr;
    Engine::SceneObject* overlay = nullptr;
    Engine::Image* fade = nullptr;
    std::vector<Seen> seen;
};

TEST_F(SceneManagerTest, TheBootFadesToBlackOverTwoSecondsLoadsTheMenuAndFadesItIn) {
    Engine::LogCapture log;
    RunTransition(); // the manager's first frame asks for the starting scene
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(Engine::World::Current()->TargetFrameRate(), 30);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "No ads manager"));

    // The first frame shows exactly transparent black; opaque only once the
    // accumulated time reaches 2 s (the 61st frame of a 30 fps fade).
    ASSERT_TRUE(seen[0].covered);
    EXPECT_EQ(seen[0].alpha, 0.0f);
    size_t firstOpaque = 0;
    while (firstOpaque < seen.size() && seen[firstOpaque].alpha < 1.0f - 1e-4f) ++firstOpaque;
    EXPECT_NEAR(static_cast<float>(firstOpaque) * kFrame, 2.0f, 1.5f * kFrame);
    for (size_t i = 1; i < firstOpaque; ++i) EXPECT_GE(seen[i].alpha, seen[i - 1].alpha);
    // The menu appears only under a fully opaque cover, then fades in.
    size_t menuFrom = 0;
    while (menuFrom < seen.size() && !seen[menuFrom].menu) ++menuFrom;
    ASSERT_LT(menuFrom, seen.size());
    EXPECT_NEAR(seen[menuFrom].alpha, 1.0f, 1e-4f);
    EXPECT_GT(seen.size() - menuFrom, 55u); // about 2 s of fading in

    // Hidden at the end, whatever colour the image last had; the manager
    // survived the boot scene's unload and ran its routine to the end.
    EXPECT_FALSE(seen.back().covered);
    EXPECT_LT(seen[seen.size() - 2].alpha, 0.05f);
    EXPECT_EQ(SceneManager::Instance().TryGet(), manager);
    EXPECT_EQ(manager->RunningRoutines(), 0);
    EXPECT_EQ(world.FindScene("Boot"), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(SceneManagerTest, ATransitionTimeOfZeroCutsWithAColourThatIsANumber) {
    manager->m_transitionTime = 0.0f;
    RunTransition();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().menu);
    for (const Seen& s : seen) EXPECT_TRUE(s.alpha >= 0.0f && s.alpha <= 1.0f) << s.alpha;
    EXPECT_EQ(fade->GetColor().a, 0.0f) << "faded in, to transparent";
}

TEST_F(SceneManagerTest, TheCoverHoldsFullyOpaqueForAsLongAsASlowLoadTakes) {
    RunTransition();
    seen.clear();
    loader.SetDeterministic(false);
    loader.SetBuildBudget(0.0f); // one slice a frame: the build takes many frames
    manager->LoadLevelAsync("Slow");
    RunTransition();
    size_t opaqueFrom = 0;
    while (!seen[opaqueFrom].covered || seen[opaqueFrom].alpha < 1.0f - 1e-4f) ++opaqueFrom;
    size_t slowFrom = opaqueFrom;
    while (slowFrom < seen.size() && !seen[slowFrom].slow) ++slowFrom;
    ASSERT_LT(slowFrom, seen.size());
    EXPECT_GT(slowFrom - opaqueFrom, 3u) << "the load should have taken several frames";
    for (size_t i = opaqueFrom; i <= slowFrom; ++i) {
        EXPECT_TRUE(seen[i].covered);
        EXPECT_NEAR(seen[i].alpha, 1.0f, 1e-4f) << "frame " << i;
        EXPECT_EQ(seen[i].menu, !seen[i].slow) << "old and new never show together";
    }
}

TEST_F(SceneManagerTest, TwoChangesAskedTogetherLoadInTheOrderAskedAndEndUncovered) {
    RunTransition();
    seen.clear();
    Engine::Trace::Capture trace;
    manager->LoadLevelAsync("Level");
    manager->LoadLevelAsync("Slow");
    EXPECT_EQ(manager->RunningRoutines(), 2);
    RunTransition();
    for (int i = 0; i < 10; ++i) Frame(); // the second routine may end a frame later
    const auto loads = trace.Of("sceneLoaded");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["scene"], "Level");
    EXPECT_EQ(loads[1]["scene"], "Slow");
    EXPECT_TRUE(seen.back().slow);
    EXPECT_FALSE(seen.back().level);
    EXPECT_FALSE(seen.back().covered);
    EXPECT_EQ(manager->RunningRoutines(), 0);
}

TEST_F(SceneManagerTest, ASceneTheLoaderRefusesLeavesTheCurrentOneUncoveredAgain) {
    RunTransition();
    folder.Write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})");
    Engine::LogCapture log;
    for (const char* name : {"NoSuchScene", "Broken"}) {
        SCOPED_TRACE(name);
        seen.clear();
        manager->LoadLevelAsync(name);
        RunTransition();
        EXPECT_FALSE(seen.back().covered) << "never left black";
        EXPECT_TRUE(seen.back().menu) << "the scene that was there stays";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, std::string("cannot load scene '") + name + "'"));
        EXPECT_EQ(manager->RunningRoutines(), 0);
    }
}

} // namespace
} // namespace GameFlowTest
