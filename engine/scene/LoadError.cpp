/*
 * Builds the text of load errors: the message with its file and place, the dotted path of a JSON
 * value, and a line and column from a byte offset.
 */
#include "engine/scene/LoadError.h"

namespace Engine {

std::string LoadError::Format() const {
    std::string out = file;
    if (!where.empty()) out += (out.empty() ? "" : ": ") + where;
    return out + (out.empty() ? "" : ": ") + message;
}

std::string JsonKey(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::string JsonIndex(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

std::string LineAndColumn(const std::string& text, size_t byteOffset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < text.size() && i < byteOffset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // The parser reports the offset just past the offending character.
    if (column > 1) --column;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace Engine
