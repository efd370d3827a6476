// Worker tasks: results come back on the main thread, never after their
// handle or world is gone, in a repeatable run at a frame the run fixes, and
// the end of the process never waits forever on a worker.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Task.h"
#include "engine/platform/Worker.h"
#include "engine/services/RemoteSettings.h"
#include "tests/support/Pump.h"
#include "tests/support/SettingsServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine::Platform::CancelFlag;
using Engine::Platform::GetWorkers;

// How soon a cancelled transfer notices is the machine's to decide (a
// loaded two-core machine under AddressSanitizer takes its time); what must
// hold is that it ends on its cancel, long before the silent server's minute
// is up, and that nothing of it reaches a world that is gone.
TEST(WorkerTasks, ATransferWaitingOnASilentServerEndsOnItsCancelOnceItsWorldIsGone) {
    Testing::SettingsServer server;
    Engine::LogCapture log;
    int completions = 0;
    const auto handle = Engine::RemoteSettings::FetchCompleted.Add([&](Engine::ConfigResponse) { ++completions; });
    {
        Engine::World world;
        auto& settings = world.Service<Engine::RemoteSettings>();
        settings.SetProjectUrl(server.Url("/silent"));
        settings.GetLimits().totalTimeoutMs = 60000; // only the cancel can end it in time
        settings.StartFetch();
        ASSERT_TRUE(Testing::PumpUntil(world, [&] { return server.silentRequests.load() > 0; }));
        world.Step(1.0f / 30.0f);
    } // the world goes while the server holds the answer
    EXPECT_TRUE(GetWorkers().Shutdown(20.0)) << "the transfer did not end on its cancel";
    EXPECT_EQ(GetWorkers().Busy(), 0);
    EXPECT_EQ(completions, 0) << "a completion reached a world that is gone";
    Engine::RemoteSettings::FetchCompleted.Remove(handle);
}

TEST(WorkerTasks, ShutdownGivesUpOnAJobStuckInACallNothingWakes) {
    Testing::TempFolder folder;
    const std::string fifo = folder.File("remote-settings.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> started{false}, opened{false};
    // Opening a FIFO for reading blocks until a writer comes: no flag can wake it.
    GetWorkers().Submit(std::make_shared<CancelFlag>(), [&](const CancelFlag&) {
        started = true;
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        opened = true;
        if (fd >= 0) ::close(fd);
    });
    while (!started.load()) std::this_thread::yield();
    EXPECT_FALSE(GetWorkers().Shutdown(0.05)) << "a job that cannot have returned counted as returned";
    EXPECT_FALSE(opened.load());
    // A writer lets it go; the workers then shut down, and take jobs again.
    int writer = -1;
    // Non-blocking: with no reader left this fails instead of hanging the test.
    for (int tries = 0; writer < 0 && tries < 1000; ++tries) {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(writer, 0) << "the stuck job is not waiting on the FIFO";
    ::close(writer);
    EXPECT_TRUE(GetWorkers().Shutdown(10.0));
    EXPECT_TRUE(opened.load());
    std::atomic<bool> ranAgain{false};
    GetWorkers().Submit(std::make_shared<CancelFlag>(), [&](const CancelFlag&) { ranAgain = true; });
    for (int tries = 0; !ranAgain.load() && tries < 5000; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ranAgain.load());
    EXPECT_TRUE(GetWorkers().Shutdown(10.0));
}

TEST(WorkerTasks, AFifoInPlaceOfTheSettingsCacheAnswersWithoutBlockingTheRunOrItsEnd) {
    Testing::TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File(Engine::RemoteSettings::CacheFileName).c_str(), 0600), 0);
    Engine::LogCapture log;
    {
        Engine::World world;
        auto& settings = world.Service<Engine::RemoteSettings>();
        settings.SetCacheFolder(folder.Path());
        settings.StartFetch(); // no URL: the cache or the defaults answer
        ASSERT_TRUE(Testing::PumpUntil(world, [&] { return settings.FetchesInFlight() == 0; }));
        EXPECT_EQ(settings.Origin(), Engine::ConfigOrigin::Default);
    }
    EXPECT_TRUE(GetWorkers().Shutdown(20.0)) << "a worker is still held by the FIFO";
}

TEST(WorkerTasks, ResultsComeBackOnTheMainThreadAndNeverAfterTheirHandleIsGone) {
    Engine::World world;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> delivered;
    std::thread::id deliveredOn;
    Engine::TaskHandle kept = Engine::StartTask(
        world, [](const CancelFlag&) { return 1; },
        [&](int v) {
            delivered.push_back(v);
            deliveredOn = std::this_thread::get_id();
        });
    Engine::TaskHandle dropped = Engine::StartTask(
        world, [](const CancelFlag&) { return 2; }, [&](int v) { delivered.push_back(v); });
    dropped.Cancel();
    EXPECT_TRUE(delivered.empty()) << "delivered outside the frame";
    ASSERT_TRUE(Testing::PumpUntil(world, [&] { return !kept.Pending() && GetWorkers().Busy() == 0; }));
    world.Step(1.0f / 30.0f); // anything still queued for the dropped one
    EXPECT_EQ(delivered, std::vector<int>{1});
    EXPECT_EQ(deliveredOn, mainThread);
}

TEST(WorkerTasks, InARepeatableRunResultsArriveTheNextFrameInTheOrderStarted) {
    Engine::World world;
    world.Service<Engine::WorkerTasks>().SetRepeatable(true);
    std::vector<int> delivered;
    // The first one is the slower: a run that took results as they came would swap them.
    Engine::TaskHandle slow = Engine::StartTask(
        world,
        [](const CancelFlag&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return 1;
        },
        [&](int v) { delivered.push_back(v); });
    Engine::TaskHandle fast = Engine::StartTask(
        world, [](const CancelFlag&) { return 2; }, [&](int v) { delivered.push_back(v); });
    EXPECT_TRUE(delivered.empty());
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
    EXPECT_FALSE(slow.Pending());
    EXPECT_FALSE(fast.Pending());
}

} // namespace
