// The one way the game reads a file from the disk: only a regular file, and
// only up to the size the game can use for that kind of file.
//
// Anything a player or a download can put where the game looks may be a FIFO
// (opening or reading it would block the thread for ever), a link to a
// device such as /dev/zero (endless), or a huge or sparse file (reading it
// would take all the memory). The file is opened without blocking, checked
// with fstat on the opened descriptor (so a swap of the name in between
// changes nothing), and its size checked against the cap of its kind before
// a byte is read; a file that grows while it is read stops at the cap, so a
// refused file never costs more than the cap in memory. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

// What a file is for, which decides how large it may be.
enum class FileKind {
    Preferences, // the player's preference store
    Settings,    // downloaded settings kept between runs
    Scene,       // a scene's JSON
    DataAsset,   // a data asset's JSON (materials, meshes, texts, ...)
    Scenario,    // a headless scenario
    Model,       // a glTF model, or a buffer or picture file beside one
    Picture,     // a PNG
    Sound,       // a WAV
    CompressedSound, // an Ogg Vorbis sound
    Font,        // a TrueType font
};

// The largest file of `kind` the game reads, in bytes.
size_t FileCap(FileKind kind);
// "preferences file", "model", ...: for messages.
const char* FileKindName(FileKind kind);

enum class FileReadResult {
    Read,    // `out` holds the whole file
    Missing, // nothing of that name (or a folder on the way is missing)
    Refused, // there but not readable as this kind: `error` says why
};

// The whole file at `path` into `out`. On Missing or Refused `out` is empty
// and `error` is a sentence without the path, such as "it is a FIFO, not a
// regular file" (the caller names the file its own way).
FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::string& out, std::string& error);
FileReadResult ReadFileOfKind(const std::string& path, FileKind kind, std::vector<unsigned char>& out, std::string& error);

} // namespace Engine
