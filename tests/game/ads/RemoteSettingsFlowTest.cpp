/*
 * Checks how remote settings travel from a fetch to the listeners that use them, and how the
 * donors list turns the delivered string into text. RemoteConfigManager asks the world's
 * RemoteSettings service for a fetch and, once it completes, raises three class-wide events:
 * donors, minimum minutes, maximum minutes. The flow tests record those events, while the list
 * tests mostly raise the donors event by hand. Because the events belong to the class and not to a
 * World, a listener must be added before the delivery it wants to hear.
 */
#include "game/ads/DonorsListManager.h"
#include "game/ads/RemoteConfigManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Text.h"
#include "tests/support/Pump.h"
#include "tests/support/SettingsServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DataBase::DonorsListManager;
using Engine::RemoteSettings;
using Systems::RemoteConfig::RemoteConfigManager;

// Everything the three class-wide events say, in the order they say it.
struct Heard {
    Heard() {
        handles[0] = RemoteConfigManager::OnDonorsLoaded.Add([this](std::string d) { said.push_back("donors " + d); });
        handles[1] = RemoteConfigManager::OnLoadMinMinutes.Add([this](int m) { said.push_back("min " + std::to_string(m)); });
        handles[2] = RemoteConfigManager::OnLoadMaxMinutes.Add([this](int m) { said.push_back("max " + std::to_string(m)); });
    }
    // The events outlive this object and the lambdas hold its address, so a handle left behind
    // would make a later test's delivery write into a dead vector.
    ~Heard() {
        RemoteConfigManager::OnDonorsLoaded.Remove(handles[0]);
        RemoteConfigManager::OnLoadMinMinutes.Remove(handles[1]);
        RemoteConfigManager::OnLoadMaxMinutes.Remove(handles[2]);
    }
    std::vector<std::string> said;
    uint64_t handles[3] = {};
};

// One run of the game with a remote-settings component.
struct GameRun {
    // The address and cache folder go in before the component exists, so that its first fetch
    // already uses them.
    GameRun(const std::string& url, const std::string& cache) {
        auto& service = world.Service<RemoteSettings>();
        service.SetProjectUrl(url);
        service.SetCacheFolder(cache);
        manager = &world.CreateObject("RemoteSettings").AddComponent<RemoteConfigManager>();
    }
    // Without the step the count of fetches in flight would still be zero, and the wait would end
    // before anything was asked. The result is false if the fetches never finish, so callers
    // assert on it.
    bool Settle() {
        world.Step(1.0f / 30.0f); // the first frame starts the fetch
        return Testing::PumpUntil(world, [&] { return world.Service<RemoteSettings>().FetchesInFlight() == 0; });
    }
    Engine::World world;
    RemoteConfigManager* manager = nullptr;
};

TEST(RemoteSettingsFlowTest, GoodFetchThenOfflineRunsGiveRemoteCachedAndDefault) {
    Testing::SettingsServer server;
    Testing::TempFolder cache;
    const std::string offline = "http://127.0.0.1:" + std::to_string(Testing::SettingsServer::ClosedPort()) + "/";
    // The order of the runs matters: the first fills the cache folder that the second, offline,
    // reads back. The third points at a subfolder nobody has filled, so it gets the defaults, 5
    // and 6 minutes, and a donors event that carries no names.
    struct {
        std::string url;
        std::string cache;
        const char* logLine;
        std::vector<std::string> said;
    } runs[] = {
        {server.Url("/good"), cache.Path(), "New settings loaded this session; update values accordingly.",
         {"donors alpha|beta|gamma", "min 2", "max 3"}},
        {offline, cache.Path(), "Cached Settings", {"donors alpha|beta|gamma", "min 2", "max 3"}},
        {offline, cache.Path() + "/never-written", "Default settings", {"donors ", "min 5", "max 6"}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.logLine);
        Engine::LogCapture log;
        // Built before the run, so the very first delivery is recorded. Each pass makes a new
        // World, so what carries over between runs is on disk, not in memory.
        Heard heard;
        GameRun run(r.url, r.cache);
        ASSERT_TRUE(run.Settle());
        EXPECT_EQ(heard.said, r.said);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, r.logLine));
    }
}

TEST(RemoteSettingsFlowTest, AFailedFetchAfterAGoodOneInTheSameRunSaysTheGoodOneStaysInForce) {
    Testing::SettingsServer server;
    Testing::TempFolder cache;
    GameRun run(server.Url("/good"), cache.Path());
    ASSERT_TRUE(run.Settle());
    // The log and the listener start after the good fetch, so what they hold comes from the failed
    // one alone.
    Engine::LogCapture log;
    Heard heard;
    run.world.Service<RemoteSettings>().SetProjectUrl(
        "http://127.0.0.1:" + std::to_string(Testing::SettingsServer::ClosedPort()) + "/");
    run.manager->UpdateRemoteSettins();
    ASSERT_TRUE(Testing::PumpUntil(run.world, [&] { return run.world.Service<RemoteSettings>().FetchesInFlight() == 0; }));
    // A failed fetch still raises all three events, with the values already in force.
    EXPECT_EQ(heard.said, (std::vector<std::string>{"donors alpha|beta|gamma", "min 2", "max 3"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "failed ("));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "; the settings fetched earlier in this run stay in force"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "the cached settings answer"));
}

// A key absent from a fetched record reads as 0; the defaults of 5 and 6 do not fill the gap.
TEST(RemoteSettingsFlowTest, RecordWithoutTheMinuteKeysGivesZeroesAndStillTheDonors) {
    Testing::SettingsServer server;
    server.good = R"({"donors": "a|b|c"})";
    Testing::TempFolder cache;
    Heard heard;
    GameRun run(server.Url("/good"), cache.Path());
    ASSERT_TRUE(run.Settle());
    EXPECT_EQ(heard.said, (std::vector<std::string>{"donors a|b|c", "min 0", "max 0"}));
}

TEST(RemoteSettingsFlowTest, EachCompletionAppliesOnceHoweverManyFetchesWereAsked) {
    Testing::TempFolder cache;
    GameRun run("", cache.Path());
    ASSERT_TRUE(run.Settle());
    // Added after the start-up fetch has settled; otherwise its three events would bring the count
    // to 9.
    Heard heard;
    run.manager->UpdateRemoteSettins();
    run.manager->UpdateRemoteSettins();
    ASSERT_TRUE(Testing::PumpUntil(run.world, [&] { return run.world.Service<RemoteSettings>().FetchesInFlight() == 0; }));
    // Two fetches, two completions, each applied once: not 2 + 3 times.
    EXPECT_EQ(heard.said.size(), 6u);
}

// A donors list with no remote settings component in its world, so nothing but the test itself
// delivers. The list listens as soon as it is added, without a frame being stepped.
class DonorsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& panel = world.CreateObject("DonorsPanel");
        text = &world.CreateObject("List", &panel.GetTransform()).AddComponent<Engine::Text>();
        donors = &panel.AddComponent<DonorsListManager>();
        donors->m_donorsText = Engine::Ref<Engine::Text>(text);
        donors->m_onGetList.AddListener([this] { ++got; });
        donors->m_onError.AddListener([this] { ++errors; });
    }
    Engine::World world;
    Engine::Text* text = nullptr;
    DonorsListManager* donors = nullptr;
    int got = 0;
    int errors = 0;
};

// Each field is written after two line breaks, empty ones included: "alpha||gamma" has three
// fields, so four breaks stand between the two names. With fewer than three fields the error event
// fires, and both the text and usersList keep the previous list.
TEST_F(DonorsListTest, SplitsAtEveryBarAndRefusesFewerThanThreeFields) {
    struct {
        const char* delivered;
        const char* shown; // what the text holds after the delivery
        size_t names;
        int got, errors;
    } cases[] = {
        {"alpha|beta|gamma", "\n\nalpha\n\nbeta\n\ngamma", 3, 1, 0},
        {"alpha||gamma", "\n\nalpha\n\n\n\ngamma", 3, 1, 0},
        {"|x|", "\n\n\n\nx\n\n", 3, 1, 0},
        {"alpha|beta", "\n\nalpha\n\nbeta\n\ngamma", 3, 0, 1}, // unchanged from the first case
        {"", "\n\nalpha\n\nbeta\n\ngamma", 3, 0, 1},
    };
    // Each case after the first starts from the first case's list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivered);
        RemoteConfigManager::OnDonorsLoaded.Raise("alpha|beta|gamma");
        // Clears what the seeding delivery counted, leaving only the case's own.
        got = errors = 0;
        RemoteConfigManager::OnDonorsLoaded.Raise(c.delivered);
        EXPECT_EQ(text->GetText(), c.shown);
        EXPECT_EQ(donors->usersList.size(), c.names);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(errors, c.errors);
    }
}

// Deliveries are not compared with the last one, so an identical string still raises m_onGetList
// again.
TEST_F(DonorsListTest, SameTextTwiceRebuildsTwiceAndADisabledListHearsNothing) {
    RemoteConfigManager::OnDonorsLoaded.Raise("a|b|c");
    RemoteConfigManager::OnDonorsLoaded.Raise("a|b|c");
    EXPECT_EQ(got, 2);
    donors->SetEnabled(false);
    RemoteConfigManager::OnDonorsLoaded.Raise("x|y|z");
    EXPECT_EQ(text->GetText(), "\n\na\n\nb\n\nc");
    EXPECT_EQ(got, 2);
}

TEST_F(DonorsListTest, AskingForTheListFetchesThroughTheActiveRemoteSettings) {
    Testing::TempFolder cache;
    world.Service<RemoteSettings>().SetCacheFolder(cache.Path());
    Engine::LogCapture log;
    donors->GetAllDonors(); // none active yet: one line, nothing else
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "no remote settings component is active"));
    world.CreateObject("RemoteSettings").AddComponent<RemoteConfigManager>();
    world.Step(1.0f / 30.0f);
    ASSERT_TRUE(Testing::PumpUntil(world, [&] { return world.Service<RemoteSettings>().FetchesInFlight() == 0; }));
    EXPECT_EQ(errors, 1); // the defaults carry no list
    // This time a component is active, so the request leads to a second fetch, and its delivery
    // without a list raises the second error.
    donors->GetAllDonors();
    ASSERT_TRUE(Testing::PumpUntil(world, [&] { return errors == 2; }));
}

} // namespace
