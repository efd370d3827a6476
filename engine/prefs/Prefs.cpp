#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Session.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

std::string TemporaryPrefix() { return std::string(PreferenceStore::FileName) + ".tmp-"; }

// "<store>.tmp-<pid>-<count>-<random>": unique among the writes of one
// process (the count) and between processes (the pid; the random part covers
// a folder shared across machines or containers, where pids repeat).
std::string TemporaryName() {
    static uint32_t count = 0;
    static const uint32_t salt = [] {
        std::random_device device;
        return static_cast<uint32_t>(device());
    }();
    char name[96];
    std::snprintf(name, sizeof name, "%s%ld-%u-%08x", TemporaryPrefix().c_str(), static_cast<long>(::getpid()), ++count,
                  salt);
    return name;
}

// A temporary file is provably stale when the process that wrote it has gone
// and it has not been touched for a while (a write holds its file for a few
// milliseconds; the wait covers a writer on another machine or container,
// whose pid means nothing here), or when it is a day old whoever wrote it.
bool IsStaleTemporary(const std::string& name, const struct stat& info, std::time_t now) {
    constexpr std::time_t kWriterGoneFor = 30;        // seconds
    constexpr std::time_t kAbandoned = 24 * 60 * 60; // seconds
    const std::time_t age = now - info.st_mtime;
    if (age > kAbandoned) return true;
    if (age < kWriterGoneFor) return false;
    const char* digits = name.c_str() + TemporaryPrefix().size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || pid <= 0) return false; // not a name we make: only the day-old rule
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Temporary files left by a run that died between writing and renaming;
// never one that another running copy of the game is about to rename.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = TemporaryPrefix();
    const std::time_t now = std::time(nullptr);
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && IsStaleTemporary(entry->d_name, info, now))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// How the store's file reads: values, nothing there yet, or unusable (`why`).
enum class StoreFile { Read, Missing, Unreadable };

StoreFile ReadValues(const std::string& path, PreferenceStore::Values& out, std::string& why) {
    out.clear();
    std::string text;
    switch (ReadFileOfKind(path, FileKind::Preferences, text, why)) {
    case FileReadResult::Missing: return StoreFile::Missing; // first run: nothing stored yet
    case FileReadResult::Refused: return StoreFile::Unreadable;
    case FileReadResult::Read: break;
    }
    nlohmann::json document;
    std::string where, error;
    if (!Json::Parse(text, document, where, error)) {
        why = "it is not valid JSON: " + (where.empty() ? error : where + ": " + error);
        return StoreFile::Unreadable;
    }
    if (!document.is_object()) {
        why = "the file does not hold a JSON object";
        return StoreFile::Unreadable;
    }
    for (const auto& [key, value] : document.items()) {
        // Unsigned 64-bit numbers would wrap through int64_t (2^64 - 1 reads as -1).
        const bool tooBig = value.is_number_unsigned() &&
                            value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
        if (!value.is_number_integer() || tooBig || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            why = "the value of \"" + Json::Cut(key) + "\" is not a 32-bit integer";
            out.clear();
            return StoreFile::Unreadable;
        }
        out.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    }
    return StoreFile::Read;
}

void MoveAside(const std::string& path, const std::string& why) {
    const std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (::rename(path.c_str(), aside.c_str()) == 0)
        Log::Error("Preference store " + path + " is unreadable (" + why + "); moved aside to " + aside +
                   "; starting from an empty store");
    else
        Log::Error("Preference store " + path + " is unreadable (" + why + ") and cannot be moved aside (" + ErrnoText() +
                   "); starting from an empty store");
}

// The store's lock, held for one write. Another copy holds it for the few
// milliseconds of its own write; one that holds it far longer is stuck, and
// the write gives up rather than freeze this copy's frame.
class StoreLock {
public:
    bool Take(const std::string& path, std::string& error) {
        // Never follows a link, never blocks on a FIFO planted under the name.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            error = "cannot open the lock file " + path + ": " + (m_fd < 0 ? ErrnoText() : "not a regular file");
            return false;
        }
        constexpr auto kPatience = std::chrono::seconds(2);
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = "cannot lock " + path + ": " + ErrnoText();
                return false;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                error = "another copy of the game has held " + path + " for over 2 seconds";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    ~StoreLock() {
        if (m_fd >= 0) ::close(m_fd); // closing releases the lock
    }

private:
    int m_fd = -1;
};

// `text` as the store's file, atomically; false with `error` set when the
// old file is still there.
bool ReplaceStoreFile(const std::string& folder, const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = folder + "/" + TemporaryName();
    // Exclusive: a name already there is someone else's file, never ours to overwrite.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + ErrnoText();
        return false;
    }
    // The data must be on the disk before the rename makes it the store.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        error = "cannot write " + temporary + ": " + ErrnoText();
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot write " + temporary + ": " + ErrnoText();
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace the file: " + ErrnoText();
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder); // the rename itself is durable only once the folder is flushed
    return true;
}

} // namespace

PreferenceStore::PreferenceStore(std::string folder) : m_folder(std::move(folder)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    if (!m_folder.empty()) ReadFile();
}

std::string PreferenceStore::FilePath() const { return m_folder.empty() ? std::string() : m_folder + "/" + FileName; }

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

int32_t PreferenceStore::GetInt(std::string_view key, int32_t fallback) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void PreferenceStore::Change(std::string_view key, std::optional<int32_t> value) {
    auto it = m_changes.find(key);
    if (it == m_changes.end()) m_changes.emplace(std::string(key), value);
    else it->second = value;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) m_values.emplace(std::string(key), value);
    else it->second = value;
    Change(key, value);
    Persist();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    Change(key, std::nullopt);
    Persist();
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    m_changes.clear();
    m_cleared = true;
    Persist();
}

void PreferenceStore::Load(const Values& values) {
    m_values = values;
    m_changes.clear();
    m_cleared = true;
    for (const auto& [key, value] : values) m_changes.emplace(key, value);
    Persist();
}

void PreferenceStore::ReadFile() {
    RemoveStaleTemporaries(m_folder);
    const std::string path = FilePath();
    std::string why;
    Values read;
    switch (ReadValues(path, read, why)) {
    case StoreFile::Missing: return;
    case StoreFile::Read: m_values = std::move(read); return;
    case StoreFile::Unreadable: MoveAside(path, why); return;
    }
}

void PreferenceStore::Persist() {
    if (m_folder.empty()) return;
    std::string error;
    auto fail = [&](const std::string& what) {
        m_lastWriteOk = false;
        Log::Error("Preference store " + FilePath() + " was not saved: " + what);
    };
    if (!MakeFolders(m_folder, error)) return fail(error);
    StoreLock lock;
    if (!lock.Take(m_folder + "/" + LockFileName, error)) return fail(error);

    // What is on the disk now, other copies' writes included, with only this
    // copy's own changes put over it.
    const std::string path = FilePath();
    Values merged;
    std::string why;
    if (ReadValues(path, merged, why) == StoreFile::Unreadable) {
        // Someone spoilt the file since it was read: keep it for inspection
        // and write what this copy knows.
        MoveAside(path, why);
        merged = m_values;
    }
    if (m_cleared) merged.clear();
    for (const auto& [key, value] : m_changes) {
        if (value) merged[key] = *value;
        else merged.erase(key);
    }

    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : merged) document[key] = value;
    if (!ReplaceStoreFile(m_folder, path, document.dump(1) + "\n", error)) return fail(error);
    SyncToStorage();
    m_values = std::move(merged);
    m_changes.clear();
    m_cleared = false;
    m_lastWriteOk = true;
}

namespace Prefs {

namespace {
std::unique_ptr<PreferenceStore>& Global() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
// A run that points the store elsewhere, or fills it, leaves the store it
// found: same folder, same values (nothing is written back).
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "preferences",
    [] {
        std::shared_ptr<const PreferenceStore> saved;
        if (Global()) saved = std::make_shared<const PreferenceStore>(*Global());
        return [saved] { Global() = saved ? std::make_unique<PreferenceStore>(*saved) : nullptr; };
    },
    [] {
        if (!Global()) return std::string("in memory"); // the store Store() would make
        std::string out = Global()->Folder().empty() ? "in memory" : Global()->Folder();
        for (const auto& [key, value] : Global()->All()) out += ", " + key + "=" + std::to_string(value);
        return out;
    });
} // namespace

std::string DefaultFolder() { return DefaultDataFolder(); }

void SetFolder(const std::string& folder) { Global() = std::make_unique<PreferenceStore>(folder); }

PreferenceStore& Store() {
    auto& store = Global();
    // Memory only until the program picks its folder (main does, from the
    // command line): tests and tools never touch the player's own store.
    if (!store) store = std::make_unique<PreferenceStore>(std::string());
    return *store;
}

} // namespace Prefs

} // namespace Engine
