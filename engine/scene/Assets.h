// The asset cache: data assets are files under assets/ (JSON, or a binary
// format their type reads), loaded once per path and shared, so the same
// path always gives the same object. Scenes hold the assets they refer to;
// UnloadUnused() releases those nothing holds any more. Safe to call from
// the scene loader's worker thread.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine::Assets {

// The assets folder: set by SetRoot (--assets), else the one installed beside
// the binary (<bin>/../share/nodreth), else the source tree's assets/ this
// binary was built from, else ./assets.
std::string Root();
void SetRoot(std::string directory); // empty: back to the default; forgets the cache
// The folders looked in, in that order, when no root is set; the first
// holding a scenes/ folder is the default root.
std::vector<std::string> DefaultRootCandidates();
bool DefaultRootFound(); // false when none of them holds a scenes/ folder

// Checks that `relative` names a place inside the assets folder and gives
// its absolute path. Refuses absolute paths and any path that climbs out.
bool Resolve(std::string_view relative, std::string& absolute, std::string& error);

// The asset at `path` (relative to assets/), loaded now if it is not cached.
// `expected` is the type the caller needs (typeid(Asset) for any); it also
// names the type of a JSON file without a "type" key. A reader (or a library
// under it) that throws refuses the file with a message that begins with
// `ReaderThrew` and goes on with what was thrown; nothing escapes.
std::shared_ptr<Asset> Load(const std::string& path, std::type_index expected, std::string& error);
inline constexpr const char* ReaderThrew = "its reader failed on it: ";

void ReportLoadFailure(const std::string& path, const std::string& error);

// Logs the error and returns nullptr when the asset cannot be had.
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
    std::string error;
    std::shared_ptr<Asset> a = Load(path, typeid(T), error);
    auto typed = std::dynamic_pointer_cast<T>(a);
    if (!typed) ReportLoadFailure(path, a ? "it is an asset of another type" : error);
    return typed;
}

// Reads one asset file afresh, outside the cache, reporting every error
// (for `nodreth validate`). `file` names the file in the messages.
std::shared_ptr<Asset> Check(const std::string& path, ErrorList& errors);

bool IsCached(const std::string& path);
size_t CachedCount();
// Releases every cached asset that nothing else holds and that is not in
// `inUse` (assets held only by other released assets go too). Returns how
// many were released.
size_t UnloadUnused(const std::vector<const Asset*>& inUse = {});
// Forgets every cached asset (tests).
void ClearCache();

} // namespace Engine::Assets
