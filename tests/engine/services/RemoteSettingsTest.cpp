/*
 * Checks the remote-settings service against a local test server: where its values come from, and
 * what it leaves in its cache folder. Each Run is a fresh world with its own service, so whatever
 * one Run passes to the next goes through the cache file on disk. A fetch is started, the world is
 * pumped until the completion event arrives, and the test then looks at the response's origin, the
 * values and the files. The last test needs neither world nor server and checks parsing and typed
 * getters alone.
 */
#include "engine/services/RemoteSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/Pump.h"
#include "tests/support/SettingsServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Engine::ConfigOrigin;
using Engine::RemoteSettings;

// Reads in binary so that two snapshots can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The iterator promises no order, so compare the whole list only where at most one file is
// expected. Listing the folder also shows up any temporary file a cache write left behind.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    return out;
}

// The server, cache folder and log belong to the fixture and so outlast the Runs a test body
// creates.
class RemoteSettingsTest : public ::testing::Test {
protected:
    // One run of the game: a fresh world, its service on `url` and our cache folder.
    struct Run {
        // Generous limits, so a loaded machine never turns a good answer into a
        // timeout; the timeout cases shorten the total.
        explicit Run(const std::string& url, const std::string& cache, int totalTimeoutMs = 3000) {
            auto& service = world.Service<RemoteSettings>();
            service.SetProjectUrl(url);
            service.SetCacheFolder(cache);
            service.GetLimits().connectTimeoutMs = 2000;
            service.GetLimits().totalTimeoutMs = totalTimeoutMs;
            // The event is static, shared by all services in the process, so each live Run hears
            // every completed fetch. Tests close a Run's block before the next begins to keep
            // their answers apart.
            handle = RemoteSettings::FetchCompleted.Add([this](Engine::ConfigResponse r) { responses.push_back(r); });
        }
        // The handler holds this Run's address. Removing it here, before the members are
        // destroyed, means no later fetch can append to a dead vector.
        ~Run() { RemoteSettings::FetchCompleted.Remove(handle); }
        RemoteSettings& Service() { return world.Service<RemoteSettings>(); }
        ConfigOrigin Fetch() {
            // Waiting for the count to grow, not just to be above zero, keeps a second fetch on
            // the same Run from being satisfied by the first one's response.
            const size_t before = responses.size();
            Service().StartFetch();
            EXPECT_TRUE(Testing::PumpUntil(world, [&] { return responses.size() > before; }));
            // A failed wait is recorded without leaving the function, so the list may still be
            // empty here and back() would be undefined.
            return responses.empty() ? ConfigOrigin::Default : responses.back().requestOrigin;
        }
        Engine::World world;
        std::vector<Engine::ConfigResponse> responses;
        Engine::Event<void(Engine::ConfigResponse)>::Handle handle = 0;
    };

    Testing::SettingsServer server;
    Testing::TempFolder cache;
    Engine::LogCapture log;
};

TEST_F(RemoteSettingsTest, GoodFetchIsRemoteAndCachedThenTheNextRunConfirmsItWith304) {
    {
        Run first(server.Url("/good"), cache.Path());
        EXPECT_EQ(first.Fetch(), ConfigOrigin::Remote);
        const auto& config = first.Service().AppConfig();
        EXPECT_EQ(config.GetInt("ads-minTimeMinutes"), 2);
        EXPECT_EQ(config.GetString("donors"), "alpha|beta|gamma");
        EXPECT_EQ(first.responses.back().status, Engine::ConfigRequestStatus::Success);
    }
    // Exactly one file: the write leaves no temporary neighbour beside the cache.
    EXPECT_EQ(FilesIn(cache.Path()), std::vector<std::string>{RemoteSettings::CacheFileName});
    {
        Run second(server.Url("/good"), cache.Path());
        EXPECT_EQ(second.Fetch(), ConfigOrigin::Remote);
        // A 304 carries no body, so the values checked next come from the cache, yet the origin is
        // Remote because the server confirmed them.
        EXPECT_EQ(server.notModified.load(), 1);
        EXPECT_EQ(second.Service().AppConfig().GetInt("ads-maxTimeMinutes"), 3);
    }
    // Offline, a later run answers from the cache.
    Run offline("http://127.0.0.1:" + std::to_string(Testing::SettingsServer::ClosedPort()) + "/good", cache.Path());
    EXPECT_EQ(offline.Fetch(), ConfigOrigin::Cached);
    EXPECT_EQ(offline.Service().AppConfig().GetString("donors"), "alpha|beta|gamma");
    // Origin and status are separate answers: the values came from the cache although the request
    // itself failed.
    EXPECT_EQ(offline.responses.back().status, Engine::ConfigRequestStatus::Failed);
}

// One way for a fetch to go wrong. The name becomes part of the test's name, so it must be unique
// and use only letters and digits.
struct Fault {
    const char* name;
    std::string path; // on the test server, or a whole URL when it has a colon
    int totalTimeoutMs = 3000;
};

class RemoteSettingsFaultTest : public RemoteSettingsTest, public ::testing::WithParamInterface<Fault> {
protected:
    std::string Url() const {
        const std::string& path = GetParam().path;
        if (path == "refused") return "http://127.0.0.1:" + std::to_string(Testing::SettingsServer::ClosedPort()) + "/";
        return path.find(':') != std::string::npos ? path : server.Url(path);
    }
};

// Runs each fault twice, since the right outcome depends on what is on disk: with a good cache it
// must end Cached, and in an empty folder it must end Default.
TEST_P(RemoteSettingsFaultTest, EndsCachedOrDefaultAndLeavesTheCacheWhole) {
    {
        Run seed(server.Url("/good"), cache.Path());
        ASSERT_EQ(seed.Fetch(), ConfigOrigin::Remote);
    }
    // Taken before the fault, so the comparison below catches any rewrite that changes a byte, not
    // just a lost value.
    const std::string good = ReadFile(cache.File(RemoteSettings::CacheFileName));
    {
        Run withCache(Url(), cache.Path(), GetParam().totalTimeoutMs);
        EXPECT_EQ(withCache.Fetch(), ConfigOrigin::Cached);
        // The fallback of -1 differs from the cached 2, so a missing key cannot pass for a hit.
        EXPECT_EQ(withCache.Service().AppConfig().GetInt("ads-minTimeMinutes", -1), 2);
    }
    EXPECT_EQ(ReadFile(cache.File(RemoteSettings::CacheFileName)), good);
    EXPECT_EQ(FilesIn(cache.Path()).size(), 1u);

    Testing::TempFolder empty;
    {
        Run firstEver(Url(), empty.Path(), GetParam().totalTimeoutMs);
        EXPECT_EQ(firstEver.Fetch(), ConfigOrigin::Default);
        EXPECT_FALSE(firstEver.Service().AppConfig().HasKey("donors"));
    }
    // A failed fetch must write nothing, or the next run would find a cache that no good answer
    // ever filled.
    EXPECT_TRUE(FilesIn(empty.Path()).empty());
    // The log names where a fetch went, never its path or query.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("passwd"), std::string::npos) << line.text;
}

// The silent and dripping answers get 150 ms in total instead of 3000, as those cases end only by
// running out of time and each is fetched twice.
INSTANTIATE_TEST_SUITE_P(Faults, RemoteSettingsFaultTest,
                         ::testing::Values(Fault{"refused", "refused"}, Fault{"status500", "/500"},
                                           Fault{"timeout", "/silent", 150}, Fault{"slowDrip", "/drip", 150},
                                           Fault{"tenMegabytes", "/big"}, Fault{"garbage", "/garbage"},
                                           Fault{"jsonArray", "/array"}, Fault{"notUtf8", "/latin1"},
                                           Fault{"nestedValue", "/nested"}, Fault{"notHttp", "file:///etc/passwd"},
                                           Fault{"noScheme", "127.0.0.1/passwd"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteSettingsTest, NoUrlAnswersFromTheCacheOrDefaultsWithoutTheNetwork) {
    {
        Run none("", cache.Path());
        EXPECT_EQ(none.Fetch(), ConfigOrigin::Default);
    }
    {
        Run seed(server.Url("/good"), cache.Path());
        ASSERT_EQ(seed.Fetch(), ConfigOrigin::Remote);
    }
    // Read after the seeding fetch, which counts as a request itself; an unchanged number then
    // shows that the last run did not ask for the good document.
    const int requests = server.goodRequests.load();
    Run none("", cache.Path());
    EXPECT_EQ(none.Fetch(), ConfigOrigin::Cached);
    EXPECT_EQ(server.goodRequests.load(), requests);
}

// A cache file that is no plain file of a sensible size is no cache: the
// read neither blocks the worker (a FIFO) nor fills the memory (an endless
// device, a sparse gigabyte), and the next good answer replaces it.
TEST_F(RemoteSettingsTest, ACacheThatIsNotAPlainSmallFileIsIgnoredAndReplaced) {
    // Each form puts something odd at the cache's path before any service sees it. The last is a
    // single brace stretched to 1 GiB, which takes up almost no disk space.
    const std::function<void(const std::string&)> forms[] = {
        [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
        [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
        [](const std::string& path) {
            std::ofstream(path) << "{";
            std::filesystem::resize_file(path, size_t{1} << 30);
        },
    };
    // The order matters for each form: the first run must ignore the odd file, the second must
    // replace it, and the third must be able to read the replacement.
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE("form " + std::to_string(i));
        Testing::TempFolder folder;
        forms[i](folder.File(RemoteSettings::CacheFileName));
        {
            Run offline("", folder.Path());
            EXPECT_EQ(offline.Fetch(), ConfigOrigin::Default);
        }
        {
            Run online(server.Url("/good"), folder.Path());
            EXPECT_EQ(online.Fetch(), ConfigOrigin::Remote);
        }
        // symlink_status looks at the entry itself and does not follow it, so a link left in place
        // would fail here whatever it pointed to.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.File(RemoteSettings::CacheFileName))));
        Run again("", folder.Path());
        EXPECT_EQ(again.Fetch(), ConfigOrigin::Cached);
    }
}

TEST_F(RemoteSettingsTest, FramesGoOnWhileTheServerHoldsTheAnswer) {
    Run run(server.Url("/held"), cache.Path());
    // Raised from the 3000 ms the Run set, to leave room for the frames and the release before the
    // fetch times out.
    run.Service().GetLimits().totalTimeoutMs = 5000;
    run.Service().StartFetch();
    // Were a frame to wait on the network, these would never return.
    run.world.StepFrames(30, 1.0f / 30.0f);
    EXPECT_TRUE(run.responses.empty());
    // Still in flight, so the missing response means a pending fetch and not one that was dropped.
    EXPECT_EQ(run.Service().FetchesInFlight(), 1);
    server.Release();
    ASSERT_TRUE(Testing::PumpUntil(run.world, [&] { return !run.responses.empty(); }));
    EXPECT_EQ(run.responses[0].requestOrigin, ConfigOrigin::Remote);
}

// The limit is inclusive: 65536 bytes are accepted and 65537 are not. Each size gets its own
// folder, or the second case could answer Cached from the first one's file instead of Default.
TEST_F(RemoteSettingsTest, BodyLimitAcceptsExactlyItsSize) {
    const size_t limit = 64 * 1024;
    struct {
        size_t size;
        ConfigOrigin origin;
    } cases[] = {{limit, ConfigOrigin::Remote}, {limit + 1, ConfigOrigin::Default}};
    for (const auto& c : cases) {
        Testing::TempFolder folder;
        Run run(server.Url("/sized/" + std::to_string(c.size)), folder.Path());
        EXPECT_EQ(run.Fetch(), c.origin) << c.size;
    }
}

// The helper for trying the settings by hand serves a folder's document,
// and the service takes it as any web server's.
TEST_F(RemoteSettingsTest, ServeScriptServesAFoldersDocument) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    Testing::TempFolder site;
    std::ofstream(site.File("remote-settings.json")) << R"({"ads-minTimeMinutes": 7, "donors": "Ana|Bo|Cy"})";
    // A port with no listener at the moment, handed to the script to serve on.
    const int port = Testing::SettingsServer::ClosedPort();
    const std::string script = std::string(NODRETH_SOURCE_DIR) + "/tools/serve-remote-settings.sh";
    // The argument array needs writable char pointers, so each argument lives in a named string
    // that must stay alive and unchanged until the spawn call returns.
    std::string portText = std::to_string(port), folder = site.Path(), bash = "bash", scriptArg = script;
    char* argv[] = {bash.data(), scriptArg.data(), folder.data(), portText.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, with 0 for success; it does not return -1 and
    // set errno.
    ASSERT_EQ(posix_spawnp(&pid, "bash", &quiet, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    // Python takes a moment to listen.
    bool listening = false;
    // Tries to connect for up to 5 seconds, pausing 20 ms between attempts. Each attempt opens a
    // new socket, because a socket's state is unspecified after a failed connect.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5); !listening && std::chrono::steady_clock::now() < until;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Results are kept in variables and checked only after the child is signalled and reaped: a
    // failing ASSERT returns at once and would leave the script running.
    ConfigOrigin origin = ConfigOrigin::Default;
    int minutes = 0;
    if (listening) {
        Run run("http://127.0.0.1:" + portText + "/remote-settings.json", cache.Path());
        origin = run.Fetch();
        minutes = run.Service().AppConfig().GetInt("ads-minTimeMinutes");
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(listening) << script << " did not listen on " << port;
    EXPECT_EQ(origin, ConfigOrigin::Remote);
    EXPECT_EQ(minutes, 7);
}

// A getter converts between number kinds but not from text to number, number to text or number to
// flag; for those it gives the fallback.
TEST(RuntimeConfigTest, GettersAnswerTheirFallbackForAbsentOrOtherKinds) {
    Engine::RuntimeConfig::Values values;
    std::string error;
    ASSERT_TRUE(Engine::RuntimeConfig::Parse(
        R"({"i": 7, "f": 2.5, "g": 3.5, "b": true, "s": "x|y", "big": 1e12, "neg": -4})", values, error));
    const Engine::RuntimeConfig config(values);
    EXPECT_EQ(config.GetInt("i", 1), 7);
    EXPECT_EQ(config.GetInt("f", 1), 2); // halves to even
    // With 2.5 giving 2, this tells rounding to even from its neighbours: truncation would give 3
    // here, and rounding halves up would give 3 above.
    EXPECT_EQ(config.GetInt("g", 1), 4);
    EXPECT_EQ(config.GetInt("neg", 1), -4);
    // 1e12 is beyond a 32-bit integer's 2147483647, so the fallback is returned and not a clipped
    // or wrapped number.
    EXPECT_EQ(config.GetInt("big", 1), 1);
    EXPECT_EQ(config.GetInt("s", 1), 1);
    EXPECT_EQ(config.GetInt("absent", 9), 9);
    EXPECT_FLOAT_EQ(config.GetFloat("f"), 2.5f);
    EXPECT_TRUE(config.GetBool("b"));
    EXPECT_FALSE(config.GetBool("i"));
    EXPECT_EQ(config.GetString("s"), "x|y");
    EXPECT_EQ(config.GetString("i", "none"), "none");

    // Only an object at the top is accepted, and its values may not be null or lists; a document
    // cut short is refused as well.
    for (const char* refused : {"[]", "null", "\"text\"", R"({"a": null})", R"({"a": [1]})", "{", ""}) {
        EXPECT_FALSE(Engine::RuntimeConfig::Parse(refused, values, error)) << refused;
    }
}

} // namespace
