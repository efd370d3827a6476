// The desktop's fetch: libcurl's multi interface on a worker, so that a
// cancel wakes the transfer at once (curl_multi_wakeup) instead of waiting
// for the next progress report.
#include "engine/platform/Fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Engine::Platform {

// Gives the scheme, the host and, only when the URL spells one out, the port: host h with an
// explicit 8443 ends in "h:8443", without one in "h". A URL that does not parse, or lacks a scheme
// or host, gives an empty string and leaves `scheme` untouched.
std::string SiteOf(const std::string& url, std::string* scheme) {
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

namespace {

struct Transfer {
    FetchResponse response;
    size_t limit = 0;
    bool tooLarge = false;
};

// Called by curl for each piece of the body. With a limit of 100 and 90 bytes held, 10 more are
// kept, while 20 more stop the transfer and none of them is stored; the flag tells Perform why it
// stopped.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.response.body.size() + n > t.limit) {
        t.tooLarge = true;
        return 0; // aborts the transfer
    }
    t.response.body.append(data, n);
    return n;
}

// Gets one header line per call, not null-terminated, hence the view with a length; returning n
// lets the transfer go on.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A redirect's headers come first: only the last response's count.
    if (line.substr(0, 5) == "HTTP/") t.response.etag.clear();
    constexpr std::string_view name = "etag:";
    if (line.size() > name.size()) {
        // Header names ignore case, so only the name is lowered; the value keeps its case and its
        // quotes, as in ETag: "aB" giving "aB".
        std::string lower(line.substr(0, name.size()));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == name) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            t.response.etag = std::string(value);
        }
    }
    return n;
}

FetchResponse Failed(std::string why) {
    FetchResponse r;
    r.outcome = FetchResponse::Outcome::Failed;
    r.error = std::move(why);
    return r;
}

// Blocks its worker until the transfer ends, times out or is cancelled. The handles, the header
// list and `t` are used by curl throughout, so they must outlive the loop.
FetchResponse Perform(const FetchRequest& request, const CancelFlag& cancel) {
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!curl || !multi) {
        if (curl) curl_easy_cleanup(curl);
        if (multi) curl_multi_cleanup(multi);
        return Failed("no transfer handle");
    }
    Transfer t;
    t.limit = request.maxBodyBytes;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
    // Turns down a body whose announced length is over the limit; OnBody catches one that comes
    // without a length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A proxy in the environment must not reroute the machine's own address.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "nodreth/" NODRETH_VERSION);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_multi_add_handle(multi, curl);

    // From here a cancel wakes the wait below.
    cancel.SetInterrupt([multi] { curl_multi_wakeup(multi); });
    CURLcode code = CURLE_OK;
    // Stays false only when the loop ends by cancellation, so a transfer that completes first
    // keeps its result even if a cancel follows.
    bool finished = false;
    while (!cancel.Cancelled()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            finished = true;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                finished = true;
            }
        if (finished || running == 0) {
            finished = true;
            break;
        }
        // The second is only an upper bound: socket activity or a wakeup ends the wait early, and
        // a wakeup sent just before this call still counts.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    cancel.SetInterrupt({}); // before the handle it wakes goes
    // Read while the easy handle exists; stays 0 when no response came.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);

    if (!finished) {
        FetchResponse r;
        r.outcome = FetchResponse::Outcome::Cancelled;
        r.error = "cancelled";
        return r;
    }
    // Checked before the general failure: OnBody's refusal reaches `code` as a write error, which
    // would otherwise be reported as Failed.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        FetchResponse r;
        r.outcome = FetchResponse::Outcome::TooLarge;
        r.error = "the body is over " + std::to_string(request.maxBodyBytes) + " bytes";
        return r;
    }
    if (code != CURLE_OK) return Failed(curl_easy_strerror(code));
    // Any final HTTP status counts as an answer, 404 and 500 included.
    t.response.outcome = FetchResponse::Outcome::Answered;
    t.response.status = status;
    return std::move(t.response);
}

} // namespace

// For a URL it refuses, `done` runs on the calling thread before Fetch returns; otherwise it runs
// on a worker, and not at all when the flag is set before the job starts.
void Fetch(FetchRequest request, std::shared_ptr<CancelFlag> cancel, std::function<void(FetchResponse)> done) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!IsFetchable(request.url)) {
        done(Failed(kNotFetchable));
        return;
    }
    GetWorkers().Submit(std::move(cancel), [request = std::move(request), done = std::move(done)](const CancelFlag& c) {
        done(Perform(request, c));
    });
}

} // namespace Engine::Platform
