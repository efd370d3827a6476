// The asset cache: data assets are files under assets/ (JSON, or a binary
// format their type reads), loaded once per path and shared, so the same
// path always gives the same object. Scenes hold the assets they refer to;
// UnloadUnused() releases those nothing holds any more.
//
// Each world has its own store (its assets folder and what was read from
// it), so that two worlds, or a test and the scenario it runs, never see
// each other's files. A load that decodes on a worker shares the store it
// started with (Assets::Share) and never reaches the world itself: a world
// that goes mid-load leaves the store to the worker, which frees it when it
// is done. A store is safe to use from any thread.
//
//   auto clip = Assets::Of(world).Load<AnimationClip>("animation/walk.json");
//   auto clip = Assets::Load<AnimationClip>("animation/walk.json"); // the current store
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class World;

class AssetStore {
public:
    // `root` as SetRoot takes it ("": the default folder).
    explicit AssetStore(std::string root = {});
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // The assets folder: the one set (SetRoot), else the default (Assets::DefaultRootCandidates).
    std::string Root() const;
    // Empty: back to the default. What was read from the old folder says
    // nothing of the new one: the cache is forgotten.
    void SetRoot(std::string directory);
    // What SetRoot was given last, normalised ("" for the default).
    std::string RootSetting() const;

    // Checks that `relative` names a place inside the assets folder and gives
    // its absolute path. Refuses absolute paths and any path that climbs out.
    bool Resolve(std::string_view relative, std::string& absolute, std::string& error) const;

    // The asset at `path` (relative to assets/), loaded now if it is not cached.
    // `expected` is the type the caller needs (typeid(Asset) for any); it also
    // names the type of a JSON file without a "type" key. A reader (or a library
    // under it) that throws refuses the file with a message that begins with
    // `Assets::ReaderThrew` and goes on with what was thrown; nothing escapes.
    std::shared_ptr<Asset> Load(const std::string& path, std::type_index expected, std::string& error);
    // Logs the error and returns nullptr when the asset cannot be had.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path);

    // Reads one asset file afresh, outside the cache, reporting every error
    // (for `nodreth validate`).
    std::shared_ptr<Asset> Check(const std::string& path, ErrorList& errors);

    bool IsCached(const std::string& path) const;
    size_t CachedCount() const;
    // Releases every cached asset that nothing else holds and that is not in
    // `inUse` (assets held only by other released assets go too). Returns how
    // many were released.
    size_t UnloadUnused(const std::vector<const Asset*>& inUse = {});
    // Forgets every cached asset.
    void ClearCache();

    // While it lives, the calls of this thread that name no store (the
    // Assets:: functions below, asset readers that resolve a path) use
    // `store`: a load and a scene build set it for what they call.
    class Using {
    public:
        explicit Using(AssetStore& store);
        ~Using();
        Using(const Using&) = delete;
        Using& operator=(const Using&) = delete;

    private:
        AssetStore* m_outer;
    };

private:
    struct Entry {
        std::shared_ptr<Asset> asset;
        // Assets this one refers to: kept alive while it is.
        std::vector<std::shared_ptr<Asset>> uses;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
    std::string m_root;
};

namespace Assets {

inline constexpr const char* ReaderThrew = "its reader failed on it: ";

// The store of `world` (a new world's starts from the process's folder,
// with nothing cached).
AssetStore& Of(World& world);
// The same, shared: what a load on a worker holds while it runs.
std::shared_ptr<AssetStore> Share(World& world);
// The store the calls below use: the one a load or build on this thread set
// (AssetStore::Using), else the current world's (World::Current), else the
// process's own, used while no world exists (`nodreth validate`, tools); the
// folder set there (--assets) is the one every new world starts from, and a
// Session puts it back.
AssetStore& Current();

// The folders looked in, in that order, when no root is set; the first
// holding a scenes/ folder is the default root.
std::vector<std::string> DefaultRootCandidates();
bool DefaultRootFound(); // false when none of them holds a scenes/ folder

// The current store's (see AssetStore).
inline std::string Root() { return Current().Root(); }
inline void SetRoot(std::string directory) { Current().SetRoot(std::move(directory)); }
inline bool Resolve(std::string_view relative, std::string& absolute, std::string& error) {
    return Current().Resolve(relative, absolute, error);
}
inline std::shared_ptr<Asset> Load(const std::string& path, std::type_index expected, std::string& error) {
    return Current().Load(path, expected, error);
}
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
    return Current().Load<T>(path);
}
inline std::shared_ptr<Asset> Check(const std::string& path, ErrorList& errors) { return Current().Check(path, errors); }
inline bool IsCached(const std::string& path) { return Current().IsCached(path); }
inline size_t CachedCount() { return Current().CachedCount(); }
inline size_t UnloadUnused(const std::vector<const Asset*>& inUse = {}) { return Current().UnloadUnused(inUse); }
inline void ClearCache() { Current().ClearCache(); }

void ReportLoadFailure(const std::string& path, const std::string& error);

} // namespace Assets

template <class T>
std::shared_ptr<T> AssetStore::Load(const std::string& path) {
    std::string error;
    std::shared_ptr<Asset> a = Load(path, typeid(T), error);
    auto typed = std::dynamic_pointer_cast<T>(a);
    if (!typed) Assets::ReportLoadFailure(path, a ? "it is an asset of another type" : error);
    return typed;
}

} // namespace Engine
