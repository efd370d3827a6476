// What every backend's fetch shares: which addresses it takes.
#include "engine/platform/Fetch.h"

#include <algorithm>
#include <cctype>

namespace Engine::Platform {

bool IsFetchable(const std::string& url) {
    std::string scheme;
    SiteOf(url, &scheme);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

} // namespace Engine::Platform
