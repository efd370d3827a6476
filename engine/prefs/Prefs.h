// The persistent preference store: integers keyed by strings, kept on the
// device between runs (camera sensitivity, breathing on/off, finished game).
//
// The file is `preferences.json` in the data folder: `--data-dir` when given
// (Prefs::SetFolder), else $XDG_DATA_HOME/nodreth, else ~/.local/share/nodreth.
// Every write replaces the whole file atomically (temporary file in the same
// folder, fsync, rename, fsync of the folder), so a crash or power cut at any
// moment leaves either the old or the new contents, never a torn file. Two
// copies of the game may share the folder: a write holds an exclusive lock
// on `preferences.json.lock` beside the store, re-reads the file, applies
// only the keys this copy changed since its last write, and then replaces
// it, so neither copy's acknowledged values are lost (after a write the
// store also holds what other copies wrote). A file that cannot be read
// (not valid, not a regular file, or larger than a preference file may be)
// is moved aside (renamed with a ".corrupt-<time>" suffix), the log says so
// at error level, and the store starts empty. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class PreferenceStore {
public:
    using Values = std::map<std::string, int32_t, std::less<>>;

    // A store kept in `folder` (created when first written). An empty folder
    // keeps the store in memory only (nothing is read or written).
    explicit PreferenceStore(std::string folder);

    bool HasKey(std::string_view key) const;
    // An absent key reads 0 (or `fallback`).
    int32_t GetInt(std::string_view key) const { return GetInt(key, 0); }
    int32_t GetInt(std::string_view key, int32_t fallback) const;
    // Each write reaches the disk before it returns. When the disk refuses it
    // the value is still kept for this run and the error is logged; the next
    // write tries the whole file again.
    void SetInt(std::string_view key, int32_t value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Replaces the contents (scenario-given device state) and persists them.
    void Load(const Values& values);
    const Values& All() const { return m_values; }

    const std::string& Folder() const { return m_folder; }
    // The store's file, or empty for an in-memory store.
    std::string FilePath() const;
    // True when the last write reached the disk (always true in memory).
    bool LastWriteSucceeded() const { return m_lastWriteOk; }

    static constexpr const char* FileName = "preferences.json";
    // Held by a write, so that copies of the game sharing the folder take turns.
    static constexpr const char* LockFileName = "preferences.json.lock";

private:
    void ReadFile();
    void Change(std::string_view key, std::optional<int32_t> value);
    void Persist();

    std::string m_folder;
    Values m_values;
    // What this copy changed since its last write reached the disk: a value,
    // or none for a deleted key; `m_cleared` when everything was deleted first.
    std::map<std::string, std::optional<int32_t>, std::less<>> m_changes;
    bool m_cleared = false;
    bool m_lastWriteOk = true;
};

// The game's store, on the folder chosen at start-up.
namespace Prefs {
// The default folder: $XDG_DATA_HOME/nodreth or ~/.local/share/nodreth
// (the same as Engine::DefaultDataFolder()).
std::string DefaultFolder();
// Switches the store to `folder` (read at once); empty keeps it in memory
// only. Until this is called the store is in memory: main() sets it from
// --data-dir or DefaultFolder(), so tests never write the player's store.
void SetFolder(const std::string& folder);
PreferenceStore& Store();

inline bool HasKey(std::string_view key) { return Store().HasKey(key); }
inline int32_t GetInt(std::string_view key) { return Store().GetInt(key); }
inline int32_t GetInt(std::string_view key, int32_t fallback) { return Store().GetInt(key, fallback); }
inline void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
inline void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
inline void DeleteAll() { Store().DeleteAll(); }
inline void Load(const PreferenceStore::Values& values) { Store().Load(values); }
} // namespace Prefs

} // namespace Engine
