#include "engine/services/RemoteSettings.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflect.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

NODRETH_COMPONENT(Engine::RemoteSettingsProjectSettings) {
    type.Field("m_url", &Engine::RemoteSettingsProjectSettings::m_url);
}

namespace Engine {

// Default leaves the switch by break, so a value outside the enum also reads "default". With no
// default label, a compiler can still warn about an enumerator that has no case.
const char* ToString(ConfigOrigin origin) {
    switch (origin) {
    case ConfigOrigin::Remote: return "remote";
    case ConfigOrigin::Cached: return "cached";
    case ConfigOrigin::Default: break;
    }
    return "default";
}

// ---- The settings in force ----------------------------------------------

int RuntimeConfig::GetInt(std::string_view key, int fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const auto* i = std::get_if<int64_t>(&it->second)) {
        // Checked before the cast: 3000000000 answers the fallback instead of wrapping to a
        // negative number.
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return fallback;
        return static_cast<int>(*i);
    }
    if (const auto* d = std::get_if<double>(&it->second)) {
        // 2.5 gives 2 and 3.5 gives 4.
        const double r = std::nearbyint(*d); // the default rounding mode: halves to even
        // The range is tested after rounding: 2147483647.4 becomes 2147483647 and fits, while
        // 2147483647.5 becomes 2147483648 and answers the fallback. The test is written negated so
        // that NaN, which fails both comparisons, answers the fallback too.
        if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return fallback;
        return static_cast<int>(r);
    }
    return fallback;
}

// Accepts integers as well as fractions. A float holds whole numbers exactly only up to 16777216,
// so 16777217 comes back as 16777216.
float RuntimeConfig::GetFloat(std::string_view key, float fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const auto* i = std::get_if<int64_t>(&it->second)) return static_cast<float>(*i);
    if (const auto* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
    return fallback;
}

bool RuntimeConfig::GetBool(std::string_view key, bool fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    // No conversion from other kinds: a key holding 1 or "true" answers the fallback.
    if (const auto* b = std::get_if<bool>(&it->second)) return *b;
    return fallback;
}

std::string RuntimeConfig::GetString(std::string_view key, std::string fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

namespace {

// Turns a flat JSON object into typed values. One null, array or nested object refuses the whole
// document.
bool ReadObject(const nlohmann::json& document, RuntimeConfig::Values& out, std::string& error) {
    if (!document.is_object()) {
        error = std::string("the document is a JSON ") + document.type_name() + ", not an object";
        return false;
    }
    // Filled aside and moved to `out` only at the end, so a refused document leaves the caller's
    // values as they were.
    RuntimeConfig::Values values;
    for (const auto& [key, value] : document.items()) {
        // The order of the tests fixes the stored kind. Whole numbers go in as int64_t; an
        // unsigned one above INT64_MAX, such as 9223372036854775808, would not fit and falls
        // through to double.
        if (value.is_boolean()) values.emplace(key, value.get<bool>());
        else if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX))
            values.emplace(key, value.get<int64_t>());
        else if (value.is_number()) values.emplace(key, value.get<double>());
        else if (value.is_string()) values.emplace(key, value.get<std::string>());
        else {
            error = "the value of \"" + key + "\" is a JSON " + value.type_name();
            return false;
        }
    }
    out = std::move(values);
    return true;
}

// Inverse of ReadObject, for the cache file: each value is written as the kind it is held in, so
// an integer or a boolean reads back as the same kind.
nlohmann::json ToJson(const RuntimeConfig::Values& values) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : values) std::visit([&, k = key](const auto& v) { out[k] = v; }, value);
    return out;
}

} // namespace

bool RuntimeConfig::Parse(std::string_view body, Values& out, std::string& error) {
    // The parser checks the text is UTF-8 and refuses what is not.
    nlohmann::json document;
    std::string at, why;
    if (!Json::Parse(body, document, at, why)) {
        error = "the body is not JSON (" + (at.empty() ? why : at + ": " + why) + ")";
        return false;
    }
    return ReadObject(document, out, error);
}

// ---- One fetch -------------------------------------------------------------

struct RemoteSettings::Job {
    std::string url;
    std::string cacheFolder;
    RemoteSettings::Limits limits;
};

struct RemoteSettings::Result {
    bool fetched = false;     // the server gave settings (200, or 304 on a good cache)
    RuntimeConfig::Values fetchedValues;
    bool cacheUsable = false; // an earlier run's cache file can answer
    RuntimeConfig::Values cacheValues;
    std::string cacheUrl, cacheEtag;
    std::vector<std::string> logLines;
    // "the fetch from host failed (why)": the main thread, which knows what
    // stays in force, ends the line.
    std::string failure;
};

namespace {

// The values can answer a failed fetch whatever address they came from; the etag is used only when
// `url` equals the address being fetched.
struct CacheRecord {
    std::string url;
    std::string etag;
    RuntimeConfig::Values values;
};

std::optional<CacheRecord> ReadCache(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    std::string text, why;
    // A cache that is not a plain file of a sensible size is no cache: the
    // fetch replaces it.
    if (ReadFileOfKind(folder + "/" + RemoteSettings::CacheFileName, FileKind::Settings, text, why) != FileReadResult::Read)
        return std::nullopt;
    nlohmann::json document;
    std::string at;
    if (!Json::Parse(text, document, at, why) || !document.is_object() || !document.contains("settings")) return std::nullopt;
    CacheRecord cache;
    if (!ReadObject(document["settings"], cache.values, why)) return std::nullopt;
    if (document.contains("url") && document["url"].is_string()) cache.url = document["url"].get<std::string>();
    if (document.contains("etag") && document["etag"].is_string()) cache.etag = document["etag"].get<std::string>();
    return cache;
}

} // namespace

// ---- The service ----------------------------------------------------------

Event<RemoteSettings::FetchCompletedHandler> RemoteSettings::FetchCompleted;

namespace {
// A local static is built on first use, so the URL can be stored before any world exists, and all
// worlds share it.
std::string& CommandLineUrlStore() {
    static std::string url;
    return url;
}
} // namespace

void RemoteSettings::SetCommandLineUrl(std::string url) { CommandLineUrlStore() = std::move(url); }
const std::string& RemoteSettings::CommandLineUrl() { return CommandLineUrlStore(); }

RemoteSettings::RemoteSettings(World& world) : m_world(world) {
    world.Service<MainThreadQueue>(); // drained from the first frame on
}

// The task handle cancels a fetch in progress; nothing waits for it.
RemoteSettings::~RemoteSettings() = default;

RemoteSettings& RemoteSettings::Get() { return World::Get().Service<RemoteSettings>(); }

// Worked out at each call, so the command line wins whichever of the two was set first.
std::string RemoteSettings::Url() const { return CommandLineUrl().empty() ? m_projectUrl : CommandLineUrl(); }

std::string RemoteSettings::CacheFolder() const { return m_cacheFolder.empty() ? DataFolder() : m_cacheFolder; }

std::string RemoteSettings::CacheFile() const {
    const std::string folder = CacheFolder();
    // An empty folder gives an empty path, not a file name at the root.
    return folder.empty() ? std::string() : folder + "/" + CacheFileName;
}

// Applies to fetches started after this call; jobs already with the worker finish normally.
void RemoteSettings::UseFixedAnswer(ConfigOrigin origin, RuntimeConfig::Values values) {
    m_fixed = true;
    m_fixedOrigin = origin;
    m_fixedValues = std::move(values);
}

void RemoteSettings::StartFetch() {
    ++m_inFlight;
    if (m_fixed) {
        Result result;
        result.fetched = m_fixedOrigin == ConfigOrigin::Remote;
        result.fetchedValues = m_fixedValues;
        result.cacheUsable = m_fixedOrigin == ConfigOrigin::Cached;
        result.cacheValues = m_fixedValues;
        m_world.Service<MainThreadQueue>().Post([this, result = std::move(result)]() mutable { Complete(std::move(result)); });
        return;
    }
    m_jobs.push_back(Job{Url(), CacheFolder(), m_limits});
    if (!m_busy) StartNext();
}

namespace {

// The line a failed fetch logs: its site only, never the whole address.
std::string FetchFailed(const std::string& url, const std::string& why) {
    const std::string where = Platform::SiteOf(url);
    return "Remote settings: the fetch from " + (where.empty() ? std::string("the given address") : where) + " failed (" +
           why + ")";
}

// The cache's settings, when an earlier run left a usable one.
void TakeCache(std::optional<CacheRecord> cache, RemoteSettings::Result& result) {
    if (!cache) return;
    result.cacheUsable = true;
    result.cacheValues = std::move(cache->values);
    result.cacheUrl = std::move(cache->url);
    result.cacheEtag = std::move(cache->etag);
}

// What the fetch asks for: the cache's tag lets the server answer "not modified".
Platform::FetchRequest RequestFor(const RemoteSettings::Job& job, const RemoteSettings::Result& result) {
    Platform::FetchRequest request;
    request.url = job.url;
    request.maxBodyBytes = job.limits.maxBodyBytes;
    request.connectTimeoutMs = job.limits.connectTimeoutMs;
    request.totalTimeoutMs = job.limits.totalTimeoutMs;
    if (result.cacheUsable && result.cacheUrl == job.url && !result.cacheEtag.empty())
        request.headers.push_back("If-None-Match: " + result.cacheEtag);
    return request;
}

// Runs a worker's step; one that throws fails the fetch (which then still
// completes, so the next one can start) instead of leaving it pending.
template <class Step>
bool Guarded(const RemoteSettings::Job& job, RemoteSettings::Result& result, Step step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        result.failure = e.what();
    } catch (...) {
        result.failure = "an unknown error";
    }
    result.fetched = false;
    result.fetchedValues.clear();
    result.failure = FetchFailed(job.url, result.failure);
    return false;
}

} // namespace

// A fetch is three steps: read the cache (a worker job), fetch (the
// platform), then judge the answer and write the cache (a worker job). Each
// step starts the next where it finishes, off the main thread, so a frame
// pays only for the start and for taking the result: a hop through the main
// thread between steps would cost a frame a wake-up and a copy of the body
// each time.
void RemoteSettings::StartNext() {
    if (m_jobs.empty()) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    // The queue belongs to this world and goes with it, so `this` is alive
    // whenever a posted completion runs; the task handle drops the rest.
    if (job.url.empty()) {
        // Nothing to fetch: the cache (small, capped, a regular file only)
        // answers without a worker, in the next frame.
        Result result;
        TakeCache(ReadCache(job.cacheFolder), result);
        m_world.Service<MainThreadQueue>().Post([this, result = std::move(result)]() mutable { Finish(std::move(result)); });
        return;
    }
    m_task = m_world.Service<WorkerTasks>().Begin(
        [this, job = std::move(job)](const std::shared_ptr<Platform::CancelFlag>& cancel,
                                     std::function<void(std::function<void()>)> complete) {
            auto deliver = [this, complete](Result result) {
                auto box = std::make_shared<Result>(std::move(result));
                complete([this, box] { Finish(std::move(*box)); });
            };
            Platform::GetWorkers().Submit(cancel, [job, cancel, deliver](const Platform::CancelFlag&) {
                Result result;
                if (!Guarded(job, result, [&] { TakeCache(ReadCache(job.cacheFolder), result); })) return deliver(std::move(result));
                Platform::Fetch(RequestFor(job, result), cancel, [job, cancel, deliver, result](Platform::FetchResponse response) {
                    Platform::GetWorkers().Submit(
                        cancel, [job, deliver, result, response = std::move(response)](const Platform::CancelFlag&) mutable {
                            Result judged;
                            if (!Guarded(job, judged, [&] { judged = Judge(job, result, response); })) {
                                judged.cacheUsable = result.cacheUsable; // what the cache held still answers
                                judged.cacheValues = std::move(result.cacheValues);
                            }
                            deliver(std::move(judged));
                        });
                });
            });
        });
}

RemoteSettings::Result RemoteSettings::Judge(const Job& job, Result result, const Platform::FetchResponse& response) {
    using Outcome = Platform::FetchResponse::Outcome;
    const bool sameSource = result.cacheUsable && result.cacheUrl == job.url && !result.cacheEtag.empty();
    if (response.outcome != Outcome::Answered) {
        result.failure = response.error;
    } else if (response.status == 304 && sameSource) {
        result.fetched = true;
        result.fetchedValues = result.cacheValues;
    } else if (response.status != 200) {
        result.failure = "HTTP status " + std::to_string(response.status);
    } else if (!RuntimeConfig::Parse(response.body, result.fetchedValues, result.failure)) {
        result.fetchedValues.clear();
    } else {
        result.fetched = true;
    }
    if (!result.fetched) {
        result.failure = FetchFailed(job.url, result.failure);
        return result;
    }
    if (job.cacheFolder.empty() || response.status == 304) return result;
    // The cache is on the disk before the fetch counts as done: a run killed
    // after it finds the new settings next time.
    const nlohmann::json document = {{"url", job.url}, {"etag", response.etag}, {"settings", ToJson(result.fetchedValues)}};
    std::string error;
    if (!WriteFileAtomically(job.cacheFolder, CacheFileName, document.dump(1) + "\n", error))
        result.logLines.push_back("Remote settings: the cache was not saved: " + error);
    return result;
}

void RemoteSettings::Finish(Result result) {
    m_busy = false;
    Complete(std::move(result));
    StartNext();
}

void RemoteSettings::Complete(Result result) {
    --m_inFlight;
    for (const std::string& line : result.logLines) Log::Info(line);
    ConfigResponse response;
    if (result.fetched) {
        m_config = RuntimeConfig(std::move(result.fetchedValues));
        m_origin = ConfigOrigin::Remote;
        m_fetchedThisRun = true;
        response.status = ConfigRequestStatus::Success;
    } else {
        response.status = ConfigRequestStatus::Failed;
        // Settings fetched earlier in this run stay in force; otherwise an
        // earlier run's cache, otherwise nothing.
        if (!m_fetchedThisRun) {
            if (result.cacheUsable) {
                m_config = RuntimeConfig(std::move(result.cacheValues));
                m_origin = ConfigOrigin::Cached;
            } else {
                m_config = RuntimeConfig();
                m_origin = ConfigOrigin::Default;
            }
        }
    }
    if (!result.failure.empty())
        Log::Info(result.failure + "; " +
                  (m_fetchedThisRun                  ? "the settings fetched earlier in this run stay in force"
                   : m_origin == ConfigOrigin::Cached ? "the cached settings answer"
                                                      : "the defaults answer"));
    response.requestOrigin = m_origin;
    FetchCompleted.Raise(response);
}

// Only stores the URL; it starts no fetch, and one already queued keeps the address it was given.
void RemoteSettingsProjectSettings::OnEnabled() { GetWorld().Service<RemoteSettings>().SetProjectUrl(m_url); }

} // namespace Engine
