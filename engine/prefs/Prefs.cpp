#include "engine/prefs/Prefs.h"

#include "engine/platform/DataFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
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

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) m_values.emplace(std::string(key), value);
    else it->second = value;
    Persist();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    Persist();
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    Persist();
}

void PreferenceStore::Load(const Values& values) {
    m_values = values;
    Persist();
}

void PreferenceStore::ReadFile() {
    RemoveStaleTemporaries(m_folder);
    const std::string path = FilePath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return; // first run: nothing stored yet
    std::string why;
    Values read;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    if (!in) why = "it cannot be opened";
    else buffer << in.rdbuf();
    if (why.empty()) {
        nlohmann::json document;
        std::string where, error;
        if (!Json::Parse(buffer.str(), document, where, error)) {
            why = "it is not valid JSON: " + (where.empty() ? error : where + ": " + error);
        } else if (!document.is_object()) {
            why = "the file does not hold a JSON object";
        } else {
            for (const auto& [key, value] : document.items()) {
                // Unsigned 64-bit numbers would wrap through int64_t (2^64 - 1 reads as -1).
                const bool tooBig = value.is_number_unsigned() &&
                                    value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
                if (!value.is_number_integer() || tooBig || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                    value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
                    why = "the value of \"" + Json::Cut(key) + "\" is not a 32-bit integer";
                    break;
                }
                read.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
            }
        }
    }
    if (why.empty()) {
        m_values = std::move(read);
        return;
    }
    const std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (::rename(path.c_str(), aside.c_str()) == 0)
        Log::Error("Preference store " + path + " is unreadable (" + why + "); moved aside to " + aside +
                   "; starting from an empty store");
    else
        Log::Error("Preference store " + path + " is unreadable (" + why + ") and cannot be moved aside (" + ErrnoText() +
                   "); starting from an empty store");
}

void PreferenceStore::Persist() {
    if (m_folder.empty()) return;
    std::string error;
    auto fail = [&](const std::string& what) {
        m_lastWriteOk = false;
        Log::Error("Preference store " + FilePath() + " was not saved: " + what);
    };
    if (!MakeFolders(m_folder, error)) return fail(error);

    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : m_values) document[key] = value;
    const std::string text = document.dump(1) + "\n";

    const std::string path = FilePath();
    const std::string temporary = m_folder + "/" + TemporaryName();
    // Exclusive: a name already there is someone else's file, never ours to overwrite.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + temporary + ": " + ErrnoText());
    // The data must be on the disk before the rename makes it the store.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const std::string why = ErrnoText();
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("cannot write " + temporary + ": " + why);
    }
    if (::close(fd) != 0) {
        const std::string why = ErrnoText();
        ::unlink(temporary.c_str());
        return fail("cannot write " + temporary + ": " + why);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string why = ErrnoText();
        ::unlink(temporary.c_str());
        return fail("cannot replace the file: " + why);
    }
    // The rename itself is durable only once the folder is flushed.
    const int dirFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_lastWriteOk = true;
}

namespace Prefs {

namespace {
std::unique_ptr<PreferenceStore>& Global() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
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
