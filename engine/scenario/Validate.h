// `nodreth validate`: checks scene and asset files without running them.
#pragma once

#include "engine/core/LoadError.h"

#include <string>
#include <vector>

namespace Engine {

// Every error of one file: a scene when it sits in a "scenes" folder, a
// scenario when it holds "scene" and "steps", an asset otherwise (JSON, or
// a binary format an asset type reads).
std::vector<LoadError> ValidateFile(const std::string& path);
// The files `validate` checks by default: every scene and asset under assets/.
std::vector<std::string> DataFilesUnder(const std::string& directory);

} // namespace Engine
