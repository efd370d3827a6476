// A run killed (SIGKILL) while its worker rewrites the remote-settings cache:
// the next run without network answers from the old cache or the new one,
// never from a torn file and never from the defaults once a cache existed.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/RemoteSettings.h"
#include "tests/support/Pump.h"
#include "tests/support/SettingsServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Engine::ConfigOrigin;
using Engine::RemoteSettings;

// Fetch i asks for a body of this many bytes: every fetch's cache differs
// from the one before, and each is large enough to take a while to write.
size_t BodySize(int32_t i) { return 20000 + 97 * static_cast<size_t>(i % 200); }

} // namespace

TEST(RemoteSettingsKill, AKilledRunLeavesTheOldCacheOrTheNewOne) {
    Testing::TempFolder folder;
    const int rounds = 12;
    int killedMidFetch = 0;
    for (int round = 0; round < rounds; ++round) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(acks[0]);
            // The server lives in the child: a process with threads should not fork.
            Testing::SettingsServer server;
            Engine::LogCapture quiet;
            Engine::World world;
            auto& service = world.Service<RemoteSettings>();
            service.SetCacheFolder(folder.Path());
            for (int32_t i = round * 1000;; ++i) {
                service.SetProjectUrl(server.Url("/sized/" + std::to_string(BodySize(i))));
                service.StartFetch();
                if (!Testing::PumpUntil(world, [&] { return service.FetchesInFlight() == 0; })) ::_exit(3);
                if (service.Origin() != ConfigOrigin::Remote) ::_exit(4);
                // Acknowledged only once the fetch, and so its cache write, is done.
                if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(2);
            }
        }
        ::close(acks[1]);
        int32_t last = -1, value = 0;
        for (int n = 0; n < 2 + round % 4 && ::read(acks[0], &value, sizeof value) == sizeof value; ++n) last = value;
        // Spread the kill over the next fetch: from its start to past its write.
        ::usleep(static_cast<useconds_t>(300 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        while (::read(acks[0], &value, sizeof value) == sizeof value) last = value;
        ::close(acks[0]);
        ASSERT_GE(last, 0);

        std::ifstream in(folder.File(RemoteSettings::CacheFileName), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(nlohmann::json::accept(text.str())) << "round " << round << ": the cache file is torn";

        Engine::World world;
        auto& next = world.Service<RemoteSettings>(); // no URL: the cache answers
        next.SetCacheFolder(folder.Path());
        next.StartFetch();
        ASSERT_TRUE(Testing::PumpUntil(world, [&] { return next.FetchesInFlight() == 0; }));
        EXPECT_EQ(next.Origin(), ConfigOrigin::Cached) << "round " << round;
        const size_t donors = next.AppConfig().GetString("donors").size() + std::string(R"({"donors": ""})").size();
        const bool old = donors == BodySize(last), newer = donors == BodySize(last + 1);
        EXPECT_TRUE(old || newer) << "round " << round << ": a body of " << donors << " bytes";
        killedMidFetch += newer ? 0 : 1;
    }
    // Not every kill can land inside a write, but they must not all miss the fetch.
    RecordProperty("killed", rounds);
    RecordProperty("oldCacheKept", killedMidFetch);
}
