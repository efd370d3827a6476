/*
 * Keeps the chosen data folder in one process-wide string, derives a default from the environment,
 * and registers the string with Session so that its value can be captured and put back.
 */
#include "engine/platform/DataFolder.h"

#include "engine/core/Session.h"

#include <cstdlib>

namespace Engine {

namespace {
std::string& Chosen() {
    static std::string folder;
    return folder;
}
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "data folder", [] { return [folder = Chosen()] { Chosen() = folder; }; }, [] { return Chosen(); });
} // namespace

const std::string& DataFolder() { return Chosen(); }

// "/srv/game//" is stored as "/srv/game". The size test keeps a lone "/" as the root, because
// stripping it would leave the empty string that means no folder.
void SetDataFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    Chosen() = std::move(folder);
}

std::string DefaultDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules: ignore it.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/nodreth";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/nodreth";
    return std::string();
}

} // namespace Engine
