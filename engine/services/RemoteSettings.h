// The remote-settings service: one JSON document of key/value settings,
// fetched over HTTP or HTTPS by the platform's fetch, kept in a cache file for
// the next run, and answered through typed getters with fallbacks.
//
// Every fetch completes, on the main thread (through the MainThreadQueue),
// with the origin of the settings then in force:
//   Remote   fetched in this run (a 304 confirming the cache counts too)
//   Cached   this fetch failed and an earlier run's cache file answers
//   Default  neither: every getter gives its fallback
// A failure never goes further than deciding the origin (and a log line).
//
// Where it fetches from: the command line (--remote-settings URL) wins over
// the project-settings component in the first scene; with no URL at all the
// service answers from its cache or defaults without touching the network.
// Only http and https; certificate checks stay on; a body over the size
// limit, or one that is not a JSON object of strings, numbers and booleans,
// is refused as a whole.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/platform/Task.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigRequestStatus { None, Failed, Success, Pending };

const char* ToString(ConfigOrigin origin);

struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
    ConfigRequestStatus status = ConfigRequestStatus::None;
};

// The settings in force. Values are what the document held: a getter asked
// for another kind of value than the key holds answers its fallback.
class RuntimeConfig {
public:
    using Value = std::variant<bool, int64_t, double, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    RuntimeConfig() = default;
    explicit RuntimeConfig(Values values) : m_values(std::move(values)) {}

    bool HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }
    // Numbers with a fraction round to the nearest integer (halves to even);
    // one outside the int range answers the fallback.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    std::string GetString(std::string_view key, std::string fallback = std::string()) const;
    const Values& All() const { return m_values; }

    // The document's settings, or an error saying why it is refused.
    static bool Parse(std::string_view body, Values& out, std::string& error);

private:
    Values m_values;
};

class RemoteSettings final : public WorldService {
public:
    struct Limits {
        int connectTimeoutMs = 3000;
        int totalTimeoutMs = 10000;
        size_t maxBodyBytes = 64 * 1024;
    };

    explicit RemoteSettings(World& world);
    ~RemoteSettings() override;

    // Raised on the main thread for every completed fetch.
    using FetchCompletedHandler = void(ConfigResponse);
    static Event<FetchCompletedHandler> FetchCompleted;

    // The world's service.
    static RemoteSettings& Get();

    // The URL given on the command line; it wins over the scene's.
    static void SetCommandLineUrl(std::string url);
    static const std::string& CommandLineUrl();
    // Set by the project-settings component of the first scene.
    void SetProjectUrl(std::string url) { m_projectUrl = std::move(url); }
    // The URL the next fetch uses ("" for none).
    std::string Url() const;

    // Where the cache file goes: set explicitly, or the user data folder
    // (none in tests: no cache file at all).
    void SetCacheFolder(std::string folder) { m_cacheFolder = std::move(folder); }
    std::string CacheFolder() const;
    std::string CacheFile() const;
    static constexpr const char* CacheFileName = "remote-settings.json";

    Limits& GetLimits() { return m_limits; }

    // Starts a fetch; it completes in a later frame through FetchCompleted.
    // The two attribute records say nothing: the game sends none of its own.
    template <class UserAttributes, class AppAttributes>
    void FetchConfigs(const UserAttributes&, const AppAttributes&) {
        StartFetch();
    }
    void StartFetch();

    const RuntimeConfig& AppConfig() const { return m_config; }
    ConfigOrigin Origin() const { return m_origin; }
    int FetchesInFlight() const { return m_inFlight; }

    // Scenario devices: every fetch answers these settings with this origin,
    // without the network or the cache file.
    void UseFixedAnswer(ConfigOrigin origin, RuntimeConfig::Values values);

    struct Job;
    struct Result;

private:
    void StartNext();
    // The answer judged and the cache written: a worker's part, touching no world.
    static Result Judge(const Job& job, Result result, const Platform::FetchResponse& response);
    void Finish(Result result);
    void Complete(Result result);

    World& m_world;
    // Fetches run one at a time, in the order asked for: the last one asked
    // is the last one to decide what is in force.
    std::deque<Job> m_jobs;
    bool m_busy = false;
    TaskHandle m_task;
    RuntimeConfig m_config;
    ConfigOrigin m_origin = ConfigOrigin::Default;
    bool m_fetchedThisRun = false;
    int m_inFlight = 0;
    std::string m_projectUrl;
    std::string m_cacheFolder;
    Limits m_limits;
    bool m_fixed = false;
    ConfigOrigin m_fixedOrigin = ConfigOrigin::Default;
    RuntimeConfig::Values m_fixedValues;
};

// Placed once in the first scene: names the settings document's URL.
class RemoteSettingsProjectSettings : public Component {
public:
    std::string m_url;
    void OnEnabled() override;
};

} // namespace Engine
