// Reading files: assets, and the player's data folder. Every reader of the
// game goes through ReadFile, which opens regular files only (a FIFO, a
// device or a folder is refused without blocking) and refuses a file over
// its cap before reading it. Writing the data folder: AtomicFile.h.
#pragma once

#include <cstddef>
#include <string>

namespace Engine::Platform {

enum class ReadOutcome { Read, Missing, NotAFile, TooLarge, Failed };

// The whole file at `path` into `out` when it is a regular file of at most
// `cap` bytes. Otherwise `out` is empty and `error` says why ("is not a
// regular file", "is 3000000 bytes, over the 1048576 a ... may be").
ReadOutcome ReadFile(const std::string& path, size_t cap, std::string& out, std::string& error);

} // namespace Engine::Platform
