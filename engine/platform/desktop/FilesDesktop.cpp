/*
 * Reads one regular file whole into memory under a size cap. Every way out but a complete read
 * leaves `out` empty and a text in `error` that starts with the path. The type and size are
 * checked on the open descriptor, so they belong to the file that is read even if the path changes
 * meanwhile.
 */
#include "engine/platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Platform {

ReadOutcome ReadFile(const std::string& path, size_t cap, std::string& out, std::string& error) {
    out.clear();
    // Non-blocking, so that opening a FIFO with no writer returns at once
    // and fstat can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist
        // either.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        error = path + ": " + (missing ? std::string("no such file") : std::strerror(errno));
        return missing ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + ": is not a regular file";
        return ReadOutcome::NotAFile;
    }
    if (static_cast<unsigned long long>(info.st_size) > cap) {
        ::close(fd);
        error = path + ": is " + std::to_string(info.st_size) + " bytes, over the " + std::to_string(cap) + " it may be";
        return ReadOutcome::TooLarge;
    }
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal cut the read short before it took anything: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Built before close, which may change errno.
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadOutcome::Failed;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to its cap all the same.
        if (out.size() + static_cast<size_t>(n) > cap) {
            ::close(fd);
            out.clear();
            error = path + ": grew past the " + std::to_string(cap) + " bytes it may be";
            return ReadOutcome::TooLarge;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

} // namespace Engine::Platform
