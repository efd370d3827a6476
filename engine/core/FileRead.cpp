#include "engine/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

constexpr size_t MiB = size_t{1} << 20;

const char* TypeOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string Megabytes(size_t bytes) {
    const size_t tenths = (bytes * 10 + MiB / 2) / MiB;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

template <class Bytes>
FileReadResult ReadCapped(const std::string& path, FileKind kind, Bytes& out, std::string& error) {
    out.clear();
    error.clear();
    // Non-blocking so that opening a FIFO with no writer returns at once
    // instead of waiting for one; a regular file ignores the flag.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileReadResult::Missing;
        error = std::string("it cannot be opened: ") + std::strerror(errno);
        return FileReadResult::Refused;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = std::string("it cannot be examined: ") + std::strerror(errno);
        return FileReadResult::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        error = std::string("it is ") + TypeOf(info.st_mode) + ", not a regular file";
        return FileReadResult::Refused;
    }
    const size_t cap = FileCap(kind);
    const auto size = static_cast<size_t>(info.st_size);
    // `seen`: the size fstat gave, or 0 when the file grew past the cap while being read.
    auto tooLarge = [&](size_t seen) {
        out.clear();
        out.shrink_to_fit();
        const bool close = Megabytes(seen) == Megabytes(cap); // then megabytes would read the same
        const std::string limit = close ? std::to_string(cap) + " bytes" : Megabytes(cap);
        const std::string size = seen == 0 ? "over " + limit : close ? std::to_string(seen) + " bytes" : Megabytes(seen);
        error = "it is " + size + ", larger than the " + limit + " a " + FileKindName(kind) + " may be";
        return FileReadResult::Refused;
    };
    if (size > cap) return tooLarge(size);
    // One byte past the cap shows a file that grew (or a /proc file that
    // reports no size) is too large, without reading more of it.
    out.resize(size + 1);
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used > cap) return tooLarge(0);
            out.resize(std::min(cap + 1, std::max(out.size() * 2, size_t{64} * 1024)));
        }
        const ssize_t n = ::read(file.fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            error = std::string("it cannot be read: ") + std::strerror(errno);
            return FileReadResult::Refused;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    if (used > cap) return tooLarge(0);
    out.resize(used);
    return FileReadResult::Read;
}

} // namespace

size_t FileCap(FileKind kind) {
    switch (kind) {
    // A store of a few hundred small integers, a few kilobytes of settings.
    case FileKind::Preferences: return 4 * MiB;
    case FileKind::Settings: return 4 * MiB;
    case FileKind::Scene: return 32 * MiB;
    // Meshes are data assets, and the largest of them.
    case FileKind::DataAsset: return 64 * MiB;
    case FileKind::Scenario: return 16 * MiB;
    // Vertex data and the pictures a model carries; a .gltf holds its
    // buffers as base64, a third larger.
    case FileKind::Model: return 128 * MiB;
    // The largest picture the game decodes (4096 x 4096, RGBA) stored
    // without compression, plus the PNG's own framing.
    case FileKind::Picture: return 80 * MiB;
    // Five minutes of 16-bit stereo at 48 kHz.
    case FileKind::Sound: return 64 * MiB;
    // Far more than the longest sound a clip may hold decodes from: the
    // decoder refuses a longer one by its stated length.
    case FileKind::CompressedSound: return 16 * MiB;
    case FileKind::Font: return 32 * MiB;
    }
    return 0;
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Preferences: return "preference file";
    case FileKind::Settings: return "settings file";
    case FileKind::Scene: return "scene file";
    case FileKind::DataAsset: return "data asset file";
    case FileKind::Scenario: return "scenario file";
    case FileKind::Model: return "model file";
    case FileKind::Picture: return "picture file";
    case FileKind::Sound: return "sound file";
    case FileKind::CompressedSound: return "compressed sound file";
    case FileKind::Font: return "font file";
    }
    return "file";
}

FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::string& out, std::string& error) {
    return ReadCapped(path, kind, out, error);
}

FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::vector<unsigned char>& out, std::string& error) {
    return ReadCapped(path, kind, out, error);
}

} // namespace Engine
