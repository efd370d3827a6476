#include "engine/platform/AtomicFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

} // namespace

bool MakeFolders(const std::string& folder, std::string& error) {
    std::string path;
    std::stringstream parts(folder);
    std::string part;
    if (!folder.empty() && folder.front() == '/') path = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        path += part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create folder " + path + ": " + ErrnoText();
            return false;
        }
        path += '/';
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAtomically(const std::string& folder, const std::string& name, const std::string& text, std::string& error) {
    if (!MakeFolders(folder, error)) return false;
    static std::atomic<unsigned> counter{0};
    const std::string path = folder + "/" + name;
    // Unique per process and per write: two writers never share a temporary.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // Exclusive: whatever already has the name (a run that died at this pid
    // and count, or a FIFO or link someone left) is removed, never opened,
    // so the write can neither block on it nor write through it.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + ErrnoText();
        return false;
    }
    // The data must be on the disk before the rename makes it the file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = "cannot write " + temporary + ": " + ErrnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot write " + temporary + ": " + ErrnoText();
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + path + ": " + ErrnoText();
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder); // the rename itself is durable only once the folder is flushed
    SyncToStorage();
    return true;
}

void SyncFolder(const std::string& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void SyncToStorage() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.nodrethPersist) Module.nodrethPersist();
    });
#endif
}

} // namespace Engine
