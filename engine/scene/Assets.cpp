#include "engine/scene/Assets.h"

#include "engine/core/Log.h"
#include "engine/core/Session.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/TypeRules.h"
#include "engine/scene/FieldValue.h"
#include "engine/core/JsonRead.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// Paths being loaded on this thread, to catch assets that refer to each other in a loop.
thread_local std::vector<std::string> t_loading;
// The store a load or a build on this thread set (AssetStore::Using).
thread_local AssetStore* t_using = nullptr;

#ifndef NODRETH_INSTALLED_ASSETS
#define NODRETH_INSTALLED_ASSETS "../share/nodreth"
#endif

// An assets folder is one with a scenes/ folder in it.
bool HoldsAssets(const fs::path& folder) {
    // With an error code, a folder that is absent or unreadable counts as "no" instead of
    // throwing.
    std::error_code ec;
    return fs::is_directory(folder / "scenes", ec);
}

// Decided once: an installed binary uses the assets installed beside it,
// whatever the working directory; a binary in its build tree uses its own
// source tree's; ./assets is the last resort (a binary copied elsewhere).
std::vector<std::string> Candidates() {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back((exe.parent_path() / NODRETH_INSTALLED_ASSETS).lexically_normal().string());
    out.push_back((fs::path(NODRETH_SOURCE_DIR) / "assets").string());
    out.push_back(fs::absolute("assets", ec).string());
    return out;
}

std::string FindDefaultRoot() {
    const std::vector<std::string> candidates = Candidates();
    for (const std::string& c : candidates)
        if (HoldsAssets(c)) return c;
    return candidates.back();
}

std::string DefaultRoot() {
    static const std::string root = FindDefaultRoot();
    return root;
}

} // namespace

std::vector<std::string> Assets::DefaultRootCandidates() { return Candidates(); }

bool Assets::DefaultRootFound() { return HoldsAssets(DefaultRoot()); }

namespace {

// Gives the first registered asset type that can be created, lists the extension and is a kind of
// `expected`. When `expected` is not registered, the extension alone decides. Null when nothing
// fits.
const TypeInfo* TypeForExtension(const std::string& extension, std::type_index expected) {
    const TypeInfo* want = TypeRegistry::Instance().Find(expected);
    for (const TypeInfo* t : TypeRegistry::Instance().All()) {
        if (t->category != TypeCategory::Asset || !t->create) continue;
        if (std::find(t->extensions.begin(), t->extensions.end(), extension) == t->extensions.end()) continue;
        if (!want || t->IsA(*want)) return t;
    }
    return nullptr;
}

// Fields of an asset refer to other assets only.
class AssetContext final : public ValueContext {
public:
    explicit AssetContext(AssetStore& store) : m_store(store) {}
    Ref<SceneObject> FindObject(std::string_view path, std::string& error) override {
        error = "an asset cannot refer to the scene object '" + std::string(path) + "'";
        return {};
    }
    std::shared_ptr<Asset> FindAsset(const std::string& path, std::type_index expected, std::string& error) override {
        std::shared_ptr<Asset> a = m_store.Load(path, expected, error);
        if (a) uses.push_back(a);
        return a;
    }
    std::vector<std::shared_ptr<Asset>> uses;

private:
    AssetStore& m_store;
};

// Reads the file at `path` into a new asset; errors go to `errors`.
std::shared_ptr<Asset> ReadAssetFile(AssetStore& store, const std::string& path, std::type_index expected,
                                     ErrorList& errors, std::vector<std::shared_ptr<Asset>>& uses) {
    std::string absolute, error;
    if (!store.Resolve(path, absolute, error)) {
        errors.Add("", error);
        return nullptr;
    }
    std::error_code ec;
    // Something that is there but no plain file is refused by the read, saying what it is.
    if (!fs::exists(absolute, ec)) {
        errors.Add("", "missing asset '" + path + "'");
        return nullptr;
    }
    const std::string extension = fs::path(path).extension().string();
    const TypeInfo* want = TypeRegistry::Instance().Find(expected);

    if (extension != ".json") {
        const TypeInfo* type = TypeForExtension(extension, expected);
        if (!type) {
            errors.Add("", "no asset type reads '" + extension + "' files" +
                               (want ? " as " + want->name : std::string()));
            return nullptr;
        }
        std::unique_ptr<Referable> made = type->create();
        std::shared_ptr<Asset> asset(dynamic_cast<Asset*>(made.release()));
        asset->SetPath(path);
        if (!asset->LoadFile(absolute, error)) {
            errors.Add("", error);
            return nullptr;
        }
        return asset;
    }

    nlohmann::json doc;
    if (!Json::ReadFile(absolute, FileKind::DataAsset, doc, errors)) return nullptr;
    if (!doc.is_object()) {
        errors.Add("", "an asset file holds one JSON object");
        return nullptr;
    }
    const TypeInfo* type = nullptr;
    if (doc.contains("type")) {
        if (!doc["type"].is_string()) {
            errors.Add("type", "must be a string naming the asset type");
            return nullptr;
        }
        std::string why;
        type = TypeRegistry::Instance().Find(doc["type"].get<std::string>(), &why);
        if (!type) {
            errors.Add("type", why);
            return nullptr;
        }
        if (type->category != TypeCategory::Asset || !type->create) {
            errors.Add("type", type->name + " is not a concrete asset type");
            return nullptr;
        }
        if (want && !type->IsA(*want)) {
            errors.Add("type", "is " + type->name + ", but " + WithArticle(want->name) + " is needed here");
            return nullptr;
        }
    } else if (want && want->category == TypeCategory::Asset && want->create) {
        type = want;
    } else {
        errors.Add("type", "missing: the file must name its asset type");
        return nullptr;
    }

    std::unique_ptr<Referable> made = type->create();
    std::shared_ptr<Asset> asset(dynamic_cast<Asset*>(made.release()));
    asset->SetPath(path);
    const size_t before = errors.Size();
    if (doc.contains("fields")) {
        const auto& fields = doc["fields"];
        if (!fields.is_object()) {
            errors.Add("fields", "must be an object of field values");
        } else {
            AssetContext context(store);
            for (const auto& [name, value] : fields.items()) {
                const FieldInfo* f = type->FindField(name);
                const std::string where = JsonKey("fields", name);
                if (!f) {
                    errors.Add(where, "unknown field '" + name + "' of " + type->name);
                    continue;
                }
                ReadValue(value, *f->type, f->address(*asset), context, where, errors);
            }
            uses = std::move(context.uses);
        }
    }
    // The asset's own part is checked even when a field was refused, so
    // that one look at the file shows every problem.
    if (!asset->Read(doc, error)) {
        // One problem a line.
        std::istringstream lines(error);
        for (std::string line; std::getline(lines, line);) errors.Add("", line);
        if (error.empty()) errors.Add("", "the asset's own part cannot be read");
    }
    if (errors.Size() != before) return nullptr;
    RuleReport report;
    CheckRules(*type, *asset, report);
    for (const auto& p : report.Problems()) errors.Add(p.field.empty() ? "" : JsonKey("fields", p.field), p.message);
    if (!report.Empty()) return nullptr;
    return asset;
}

// The libraries that decode models and pictures may throw on a file they
// do not expect; a file is then refused like any other bad file, never a
// crash of the thread that loads the scene.
std::shared_ptr<Asset> ReadAsset(AssetStore& store, const std::string& path, std::type_index expected,
                                 ErrorList& errors, std::vector<std::shared_ptr<Asset>>& uses) {
    // What the readers resolve (a creative's picture) is in this store's folder.
    AssetStore::Using using_(store);
    try {
        return ReadAssetFile(store, path, expected, errors, uses);
    } catch (const std::exception& e) {
        errors.Add("", Assets::ReaderThrew + std::string(e.what()));
    }
    uses.clear();
    return nullptr;
}

// Normalised: absolute, no trailing slash ("" stays the default).
std::string RootFolder(std::string directory) {
    if (directory.empty()) return {};
    std::string root = fs::absolute(directory).lexically_normal().string();
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// The process's own store: used while no world exists, and the folder every
// new world starts from. Never destroyed: a worker may still hold a load of it
// as the process ends.
AssetStore& ProcessStore() {
    static AssetStore* store = new AssetStore;
    return *store;
}

// A world's store. Shared, so that a load on a worker keeps it (never the
// world) while it runs.
class WorldAssets final : public WorldService {
public:
    explicit WorldAssets(World&) : store(std::make_shared<AssetStore>(ProcessStore().RootSetting())) {}
    std::shared_ptr<AssetStore> store;
};

// The folder a test or tool points at goes back when its session ends
// (and the cache with it, if the folder changed).
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "assets folder",
    [] {
        return [root = ProcessStore().RootSetting()] {
            if (ProcessStore().RootSetting() != root) ProcessStore().SetRoot(root);
        };
    },
    [] { return ProcessStore().Root(); });

} // namespace

AssetStore::AssetStore(std::string root) : m_root(RootFolder(std::move(root))) {}

AssetStore::~AssetStore() = default;

AssetStore::Using::Using(AssetStore& store) : m_outer(t_using) { t_using = &store; }
AssetStore::Using::~Using() { t_using = m_outer; }

std::string AssetStore::Root() const {
    std::lock_guard lock(m_mutex);
    return m_root.empty() ? DefaultRoot() : m_root;
}

std::string AssetStore::RootSetting() const {
    std::lock_guard lock(m_mutex);
    return m_root;
}

void AssetStore::SetRoot(std::string directory) {
    // Destroyed outside the lock: an asset going may let go of others.
    std::map<std::string, Entry, std::less<>> doomed;
    std::lock_guard lock(m_mutex);
    m_root = RootFolder(std::move(directory));
    doomed.swap(m_entries);
}

bool AssetStore::Resolve(std::string_view relative, std::string& absolute, std::string& error) const {
    const std::string rel(relative);
    const fs::path p(rel);
    bool climbs = false;
    for (const auto& part : p)
        if (part == "..") climbs = true;
    if (rel.empty()) {
        error = "empty asset path";
        return false;
    }
    if (p.is_absolute() || climbs || rel.find('\\') != std::string::npos) {
        error = "path '" + rel + "' leaves assets/";
        return false;
    }
    const fs::path root = Root();
    std::error_code ec;
    // Symbolic links inside assets/ may not lead out of it either.
    const fs::path real = fs::weakly_canonical(root / p, ec);
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    const std::string r = real.string(), rr = realRoot.string() + "/";
    if (r.compare(0, rr.size(), rr) != 0) {
        error = "path '" + rel + "' leaves assets/";
        return false;
    }
    absolute = (root / p).lexically_normal().string();
    return true;
}

std::shared_ptr<Asset> AssetStore::Load(const std::string& rawPath, std::type_index expected, std::string& error) {
    const std::string path = fs::path(rawPath).lexically_normal().generic_string();
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it != m_entries.end()) return it->second.asset;
    }
    if (std::find(t_loading.begin(), t_loading.end(), path) != t_loading.end()) {
        std::string loop;
        for (const auto& p : t_loading) loop += p + " -> ";
        error = "assets refer to each other in a loop: " + loop + path;
        return nullptr;
    }
    t_loading.push_back(path);
    ErrorList errors(path);
    std::vector<std::shared_ptr<Asset>> uses;
    std::shared_ptr<Asset> asset = ReadAsset(*this, path, expected, errors, uses);
    t_loading.pop_back();
    if (!asset) {
        const LoadError& first = errors.Errors().front();
        error = first.message.rfind("missing asset", 0) == 0 || first.message.find("leaves assets/") != std::string::npos
                    ? first.message
                    : "asset '" + path + "' has errors: " + first.Format();
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    // Another thread may have loaded it meanwhile: the first one stays, so identity holds.
    auto [it, inserted] = m_entries.try_emplace(path, Entry{asset, std::move(uses)});
    return it->second.asset;
}

std::shared_ptr<Asset> AssetStore::Check(const std::string& path, ErrorList& errors) {
    std::vector<std::shared_ptr<Asset>> uses;
    return ReadAsset(*this, fs::path(path).lexically_normal().generic_string(), typeid(Asset), errors, uses);
}

bool AssetStore::IsCached(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return m_entries.count(fs::path(path).lexically_normal().generic_string()) > 0;
}

size_t AssetStore::CachedCount() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

size_t AssetStore::UnloadUnused(const std::vector<const Asset*>& inUse) {
    // Kept ones keep what they refer to.
    std::vector<std::shared_ptr<Asset>> pinned;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [path, entry] : m_entries)
            if (std::find(inUse.begin(), inUse.end(), entry.asset.get()) != inUse.end()) pinned.push_back(entry.asset);
    }
    std::vector<Entry> released; // destroyed outside the lock
    size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        bool again = true;
        while (again) {
            again = false;
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.asset.use_count() == 1) {
                    // Its own uses stop counting now, which may free them on the next pass.
                    released.push_back(std::move(it->second));
                    it = m_entries.erase(it);
                    released.back().uses.clear();
                    ++count;
                    again = true;
                } else {
                    ++it;
                }
            }
        }
    }
    return count;
}

void AssetStore::ClearCache() {
    std::map<std::string, Entry, std::less<>> doomed;
    std::lock_guard lock(m_mutex);
    doomed.swap(m_entries);
}

// ---- Which store ------------------------------------------------------------------

AssetStore& Assets::Of(World& world) { return *world.Service<WorldAssets>().store; }

std::shared_ptr<AssetStore> Assets::Share(World& world) { return world.Service<WorldAssets>().store; }

AssetStore& Assets::Current() {
    if (t_using) return *t_using;
    if (World* world = World::Current()) return Of(*world);
    return ProcessStore();
}

void Assets::ReportLoadFailure(const std::string& path, const std::string& error) {
    Log::Error("cannot load asset '" + path + "': " + error);
}

} // namespace Engine
