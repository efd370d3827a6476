#include "engine/services/RemoteSettings.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflect.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

NODRETH_COMPONENT(Engine::RemoteSettingsProjectSettings) {
    type.Field("m_url", &Engine::RemoteSettingsProjectSettings::m_url);
}

namespace Engine {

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
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return fallback;
        return static_cast<int>(*i);
    }
    if (const auto* d = std::get_if<double>(&it->second)) {
        const double r = std::nearbyint(*d); // the default rounding mode: halves to even
        if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return fallback;
        return static_cast<int>(r);
    }
    return fallback;
}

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

bool ReadObject(const nlohmann::json& document, RuntimeConfig::Values& out, std::string& error) {
    if (!document.is_object()) {
        error = std::string("the document is a JSON ") + document.type_name() + ", not an object";
        return false;
    }
    RuntimeConfig::Values values;
    for (const auto& [key, value] : document.items()) {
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

// ---- The worker ---------------------------------------------------------

struct RemoteSettings::Result {
    bool fetched = false;     // the server gave settings (200, or 304 on a good cache)
    RuntimeConfig::Values fetchedValues;
    bool cacheUsable = false; // an earlier run's cache file can answer
    RuntimeConfig::Values cacheValues;
    // Written to the log on the main thread: the log is not the worker's to touch.
    std::vector<std::string> logLines;
    // "the fetch from host failed (why)": the main thread, which knows what
    // stays in force, ends the line.
    std::string failure;
};

namespace {

struct Job {
    std::string url;
    std::string cacheFolder;
    RemoteSettings::Limits limits;
};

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
    std::string error;
    if (!ReadObject(document["settings"], cache.values, error)) return std::nullopt;
    if (document.contains("url") && document["url"].is_string()) cache.url = document["url"].get<std::string>();
    if (document.contains("etag") && document["etag"].is_string()) cache.etag = document["etag"].get<std::string>();
    return cache;
}

// "https://host:port" of a URL, for log lines: the path and query may carry
// things a log must not keep.
std::string SiteOf(const std::string& url, std::string* scheme = nullptr) {
    CURLU* parsed = curl_url();
    std::string out;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        char* h = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &h, 0) == CURLUE_OK) {
            out = std::string(s) + "://" + h;
            if (scheme) *scheme = s;
        }
        char* p = nullptr;
        if (!out.empty() && curl_url_get(parsed, CURLUPART_PORT, &p, 0) == CURLUE_OK) out += std::string(":") + p;
        curl_free(s);
        curl_free(h);
        curl_free(p);
    }
    curl_url_cleanup(parsed);
    return out;
}

struct Transfer {
    std::string body;
    std::string etag;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stop = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.body.size() + n > t.limit) {
        t.tooLarge = true;
        return 0; // aborts the transfer
    }
    t.body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A redirect's headers come first: only the last response's count.
    if (line.substr(0, 5) == "HTTP/") t.etag.clear();
    constexpr std::string_view name = "etag:";
    if (line.size() > name.size()) {
        std::string lower(line.substr(0, name.size()));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == name) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            t.etag = std::string(value);
        }
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.stop->load() ? 1 : 0; // non-zero aborts: the world is going away
}

} // namespace

struct RemoteSettings::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stop{false};
    std::thread thread;
    MainThreadQueue::Poster poster;
    // Completions go to whichever service is alive; it resets this as it goes.
    std::function<void(Result)> deliver;

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop.load() || !jobs.empty(); });
                if (stop.load()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Result result = Fetch(job);
            if (stop.load()) return;
            auto deliverCopy = deliver;
            poster.Post([deliverCopy, result = std::move(result)]() mutable { deliverCopy(std::move(result)); });
        }
    }

    Result Fetch(const Job& job) {
        Result result;
        std::optional<CacheRecord> cache = ReadCache(job.cacheFolder);
        if (cache) {
            result.cacheUsable = true;
            result.cacheValues = cache->values;
        }
        if (job.url.empty()) return result;

        std::string scheme;
        const std::string where = SiteOf(job.url, &scheme);
        auto fail = [&](const std::string& why) {
            result.failure = "Remote settings: the fetch from " +
                             (where.empty() ? std::string("the given address") : where) + " failed (" + why + ")";
            return result;
        };
        if (scheme != "http" && scheme != "https") return fail("only http and https addresses are fetched");

        CURL* curl = curl_easy_init();
        if (!curl) return fail("no transfer handle");
        Transfer t;
        t.limit = job.limits.maxBodyBytes;
        t.stop = &stop;
        curl_slist* headers = nullptr;
        const bool sameSource = cache && cache->url == job.url && !cache->etag.empty();
        if (sameSource) headers = curl_slist_append(headers, ("If-None-Match: " + cache->etag).c_str());
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job.limits.connectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.limits.totalTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxBodyBytes));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // A proxy in the environment must not reroute the machine's own address.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "nodreth/" NODRETH_VERSION);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);

        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return fail("the body is over " + std::to_string(job.limits.maxBodyBytes) + " bytes");
        if (code != CURLE_OK) return fail(curl_easy_strerror(code));
        if (status == 304 && sameSource) {
            result.fetched = true;
            result.fetchedValues = cache->values;
            return result;
        }
        if (status != 200) return fail("HTTP status " + std::to_string(status));
        std::string error;
        if (!RuntimeConfig::Parse(t.body, result.fetchedValues, error)) return fail(error);
        result.fetched = true;

        if (!job.cacheFolder.empty()) {
            nlohmann::json document = {{"url", job.url}, {"etag", t.etag}, {"settings", ToJson(result.fetchedValues)}};
            if (!WriteFileAtomically(job.cacheFolder, RemoteSettings::CacheFileName, document.dump(1) + "\n", error))
                result.logLines.push_back("Remote settings: the cache was not saved: " + error);
        }
        return result;
    }
};

// ---- The service ----------------------------------------------------------

Event<RemoteSettings::FetchCompletedHandler> RemoteSettings::FetchCompleted;

namespace {
std::string& CommandLineUrlStore() {
    static std::string url;
    return url;
}
} // namespace

void RemoteSettings::SetCommandLineUrl(std::string url) { CommandLineUrlStore() = std::move(url); }
const std::string& RemoteSettings::CommandLineUrl() { return CommandLineUrlStore(); }

RemoteSettings::RemoteSettings(World& world) : m_world(world) {
    world.Service<MainThreadQueue>(); // drained from the first frame on
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

RemoteSettings::~RemoteSettings() {
    if (!m_worker) return;
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stop = true;
        m_worker->jobs.clear();
    }
    m_worker->wake.notify_all();
    // A transfer in progress notices within its progress callback (about a
    // second at most while it waits on a silent peer).
    if (m_worker->thread.joinable()) m_worker->thread.join();
}

RemoteSettings& RemoteSettings::Get() { return World::Get().Service<RemoteSettings>(); }

std::string RemoteSettings::Url() const { return CommandLineUrl().empty() ? m_projectUrl : CommandLineUrl(); }

std::string RemoteSettings::CacheFolder() const { return m_cacheFolder.empty() ? DataFolder() : m_cacheFolder; }

std::string RemoteSettings::CacheFile() const {
    const std::string folder = CacheFolder();
    return folder.empty() ? std::string() : folder + "/" + CacheFileName;
}

void RemoteSettings::UseFixedAnswer(ConfigOrigin origin, RuntimeConfig::Values values) {
    m_fixed = true;
    m_fixedOrigin = origin;
    m_fixedValues = std::move(values);
}

void RemoteSettings::StartFetch() {
    ++m_inFlight;
    auto& queue = m_world.Service<MainThreadQueue>();
    if (m_fixed) {
        Result result;
        result.fetched = m_fixedOrigin == ConfigOrigin::Remote;
        result.fetchedValues = m_fixedValues;
        result.cacheUsable = m_fixedOrigin == ConfigOrigin::Cached;
        result.cacheValues = m_fixedValues;
        queue.Post([this, result] { Complete(result); });
        return;
    }
    if (!m_worker) {
        m_worker = std::make_shared<Worker>();
        m_worker->poster = queue.MakePoster();
        // The queue belongs to the same world and goes with it, so `this`
        // is alive whenever a posted completion runs.
        m_worker->deliver = [this](Result r) { Complete(r); };
        m_worker->thread = std::thread([w = m_worker.get()] { w->Run(); });
    }
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back(Job{Url(), CacheFolder(), m_limits});
    }
    m_worker->wake.notify_one();
}

void RemoteSettings::Complete(const Result& result) {
    --m_inFlight;
    for (const std::string& line : result.logLines) Log::Info(line);
    ConfigResponse response;
    if (result.fetched) {
        m_config = RuntimeConfig(result.fetchedValues);
        m_origin = ConfigOrigin::Remote;
        m_fetchedThisRun = true;
        response.status = ConfigRequestStatus::Success;
    } else {
        response.status = ConfigRequestStatus::Failed;
        // Settings fetched earlier in this run stay in force; otherwise an
        // earlier run's cache, otherwise nothing.
        if (!m_fetchedThisRun) {
            if (result.cacheUsable) {
                m_config = RuntimeConfig(result.cacheValues);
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

void RemoteSettingsProjectSettings::OnEnabled() { GetWorld().Service<RemoteSettings>().SetProjectUrl(m_url); }

} // namespace Engine
