// The desktop's browser (xdg-open) and locale (the environment).
#include "engine/platform/System.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

extern char** environ;

namespace Engine::Platform {

namespace {
std::mutex g_mutex;
std::vector<pid_t> g_browsers; // started and not yet reaped
} // namespace

bool OpenInBrowser(const std::string& url, std::string& why) {
    ReapBrowsers();
    // A fixed program, the address as its one argument, no shell: nothing in
    // the address can change what runs.
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        why = "could not start the browser (xdg-open)";
        return false;
    }
    std::lock_guard lock(g_mutex);
    g_browsers.push_back(pid);
    return true;
}

void ReapBrowsers() {
    std::lock_guard lock(g_mutex);
    std::erase_if(g_browsers, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0; // ended (or not ours any more)
    });
}

std::string DeviceLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

} // namespace Engine::Platform
