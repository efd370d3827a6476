// The browser's fetch: no thread, the answer comes back between frames
// through the page's event loop. The same rules as the desktop's: http and
// https only, the body capped (a longer one fails as TooLarge), the time
// limit, the ETag of the answer.
#include "engine/platform/Fetch.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

// The browser's own URL parser, relative to the page: "scheme\nscheme://host:port".
EM_JS(char*, nodreth_url_site, (const char* url), {
    let text = "\n";
    try {
        // A relative address resolves against the page; with no location, or when parsing throws,
        // the text stays a lone newline.
        const u = new URL(UTF8ToString(url), globalThis.location ? location.href : undefined);
        const scheme = u.protocol.replace(/:$/, "");
        // The parser leaves a scheme's default port out of host, so https with port 443 and https
        // with none give the same site.
        text = scheme + "\n" + scheme + "://" + u.host;
    } catch (e) {}
    return stringToNewUTF8(text);
});

namespace Engine::Platform {

// Splits the parser's answer at its newline, which is present even for an unreadable address: both
// halves are then empty.
std::string SiteOf(const std::string& url, std::string* scheme) {
    char* raw = nodreth_url_site(url.c_str());
    const std::string text(raw);
    // stringToNewUTF8 allocates on the C heap, so the copy above is made first and the buffer
    // freed here.
    std::free(raw);
    const size_t newline = text.find('\n');
    if (scheme) *scheme = text.substr(0, newline);
    return text.substr(newline + 1);
}

namespace {

struct Transfer {
    FetchRequest request;
    std::shared_ptr<CancelFlag> cancel;
    std::function<void(FetchResponse)> done;
    std::vector<std::string> headerText; // name, value, name, value...
    // Points into the strings of headerText, which must not change once this is filled.
    std::vector<const char*> headers;
};

FetchResponse Failed(std::string why) {
    FetchResponse r;
    r.outcome = FetchResponse::Outcome::Failed;
    r.error = std::move(why);
    return r;
}

// Scans the raw header block line by line; if several lines match, the last one wins.
std::string EtagOf(emscripten_fetch_t* fetch) {
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    // The length leaves out the closing zero, hence the extra byte; the value trimming below drops
    // that zero again.
    std::string headers(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
    std::string etag;
    for (size_t at = 0; at < headers.size();) {
        size_t end = headers.find('\n', at);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(at, end - at);
        at = end + 1;
        // Header names are case-insensitive, so the name is compared in lower case.
        std::string lower = line.substr(0, 5);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != "etag:") continue;
        std::string_view value(line);
        value.remove_prefix(5);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\0')) value.remove_suffix(1);
        etag = std::string(value);
    }
    return etag;
}

// Serves both success and error callbacks, so an HTTP status such as 404 still counts as Answered.
// Cancellation is checked first and hides any other result.
void Finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<Transfer> t(static_cast<Transfer*>(fetch->userData));
    FetchResponse r;
    if (t->cancel && t->cancel->Cancelled()) {
        r.outcome = FetchResponse::Outcome::Cancelled;
    } else if (fetch->status == 0) {
        r = Failed("no answer (refused, timed out or not allowed)");
    } else if (fetch->numBytes > t->request.maxBodyBytes) {
        r.outcome = FetchResponse::Outcome::TooLarge;
        r.error = "the body is over " + std::to_string(t->request.maxBodyBytes) + " bytes";
    } else {
        r.outcome = FetchResponse::Outcome::Answered;
        r.status = fetch->status;
        if (fetch->data) r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        r.etag = EtagOf(fetch);
    }
    // Closing frees the response data, so the body and etag are copied out before it.
    emscripten_fetch_close(fetch);
    t->done(std::move(r));
}

} // namespace

// A refused address calls done before this returns; otherwise done runs later, from Finished.
void Fetch(FetchRequest request, std::shared_ptr<CancelFlag> cancel, std::function<void(FetchResponse)> done) {
    if (!IsFetchable(request.url)) {
        done(Failed(kNotFetchable));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->cancel = std::move(cancel);
    t->done = std::move(done);
    for (const std::string& h : t->request.headers) {
        // Only the first colon splits, so a value may hold colons itself; an entry without one is
        // skipped.
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        std::string value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        t->headerText.push_back(h.substr(0, colon));
        t->headerText.push_back(value);
    }
    // Pointers are taken only after headerText is complete, because growing the vector moves its
    // strings and would leave them dangling.
    for (const std::string& s : t->headerText) t->headers.push_back(s.c_str());
    // The null entry marks the end of the list.
    t->headers.push_back(nullptr);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(t->request.totalTimeoutMs);
    attr.requestHeaders = t->headers.data();
    attr.onsuccess = &Finished;
    attr.onerror = &Finished;
    attr.userData = t.get();
    // A separate copy, because Finished deletes the Transfer that holds the original.
    const std::string url = t->request.url;
    t.release(); // Finished takes it back
    emscripten_fetch(&attr, url.c_str());
}

} // namespace Engine::Platform
