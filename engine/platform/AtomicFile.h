// Whole-file replacement that a crash cannot tear: the text goes to a
// temporary file in the same folder, reaches the disk, and is renamed over
// the old file, so a reader finds either the old contents or the new ones.
#pragma once

#include <string>

namespace Engine {

// mkdir -p with owner-only permissions: what we write is the player's own.
bool MakeFolders(const std::string& folder, std::string& error);

// Every byte of `text` to `fd`, through interrupted writes; false on an error (errno set).
bool WriteAll(int fd, const std::string& text);

// Creates `folder` (owner-only) when missing. False with `error` set when
// the file could not be replaced; the old file is then untouched.
bool WriteFileAtomically(const std::string& folder, const std::string& name, const std::string& text, std::string& error);

// Flushes `folder` itself, so that a rename inside it survives a crash.
void SyncFolder(const std::string& folder);

// Called once a replaced file is on the disk. On the desktop the disk is
// all there is; in a browser the folder is memory that the page mirrors to
// IndexedDB, and this pushes it there so that a tab closed next loses
// nothing written.
void SyncToStorage();

} // namespace Engine
