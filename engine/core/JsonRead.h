// The one way a data file becomes JSON. Scenes, data assets, scenario files
// and the preference store all read through here, so that no file can take
// a reader down: numbers beyond the double range and runaway nesting are
// refused with the place they stand, and nothing here throws.
#pragma once

#include "engine/core/FileRead.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine::Json {

// Lists and objects nested deeper than this are refused before parsing.
// A scene's deepest object tree (256 levels of children) needs about 520;
// readers that walk values recursively stay far from the end of the stack.
constexpr int MaxDepth = 600;

// Parses `text`. On failure returns false, with `where` ("line L, column C")
// and `error` ("malformed JSON: ...") set.
bool Parse(std::string_view text, nlohmann::json& out, std::string& where, std::string& error);
// The same, with the problem added to `errors` (which names the file).
bool Parse(std::string_view text, nlohmann::json& out, ErrorList& errors);
// Reads the file at `path` (a real path), within the size a file of `kind`
// may be, and parses it; `errors` names the file as the user knows it.
bool ReadFile(const std::string& path, FileKind kind, nlohmann::json& out, ErrorList& errors);

// A value as the file writes it, cut to about `limit` characters, for error
// messages: a bad value 3,000 levels deep must not become a 6 KB line.
std::string Excerpt(const nlohmann::json& value, size_t limit = 60);
// `text` cut to about `limit` characters.
std::string Cut(std::string_view text, size_t limit = 60);

} // namespace Engine::Json
