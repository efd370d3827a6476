// HTTP fetch: one GET of a small document (the remote settings), answered
// asynchronously. A desktop transfers with libcurl on a worker; a browser
// uses its own fetch. Use StartFetch (engine/platform/Task.h) from game and
// engine code: it brings the answer to the main thread.
#pragma once

#include "engine/platform/Worker.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Platform {

struct FetchRequest {
    std::string url;                  // http or https; anything else fails at once
    std::vector<std::string> headers; // "If-None-Match: \"v3\""
    size_t maxBodyBytes = 64 * 1024;  // a longer body fails the fetch as TooLarge
    int connectTimeoutMs = 3000;
    int totalTimeoutMs = 10000;
};

struct FetchResponse {
    enum class Outcome { Answered, Failed, TooLarge, Cancelled };
    Outcome outcome = Outcome::Failed;
    long status = 0;   // the last response's HTTP status (Answered)
    std::string body;  // at most maxBodyBytes
    std::string etag;  // the last response's ETag, "" when none
    std::string error; // why it failed, fit for a log line (no query string)
};

// Starts the transfer and returns at once. `done` is called once, on any
// thread, with the response: Cancelled soon after `cancel` is set (a
// transfer waiting on a silent server is woken, not left to time out), or
// not at all when `cancel` was set before the transfer began.
// Redirects (at most three) stay on http and https; certificates are
// checked; a proxy never reroutes the machine's own address.
void Fetch(FetchRequest request, std::shared_ptr<CancelFlag> cancel, std::function<void(FetchResponse)> done);

// Whether Fetch takes `url`: an http or https address, the scheme in any
// case. Every backend refuses anything else at once, with the same words.
bool IsFetchable(const std::string& url);
inline constexpr const char* kNotFetchable = "only http and https addresses are fetched";

// "https://host:port" of a URL, for log lines ("" when it is not one): the
// path and query may carry things a log must not keep. `scheme` gets the
// scheme in lower case.
std::string SiteOf(const std::string& url, std::string* scheme = nullptr);

} // namespace Engine::Platform
