/*
 * Builds the text of load errors: places are spelled as JSON paths or line and column, shortened
 * when stored, and joined with file and message on formatting.
 */
#include "engine/core/LoadError.h"

#include "engine/core/JsonRead.h"

namespace Engine {

std::string LoadError::Format() const {
    std::string out = file;
    if (!where.empty()) out += (out.empty() ? "" : ": ") + where;
    return out + (out.empty() ? "" : ": ") + message;
}

namespace {
// The end of a path says the most ("...components[2].fields.m_speed").
std::string KeepTail(std::string path, size_t limit) {
    if (path.size() <= limit) return path;
    // A 200-byte path with limit 160 starts at byte 40; the dots come on top of the limit.
    size_t from = path.size() - limit;
    while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80) ++from; // whole UTF-8 letters
    return "..." + path.substr(from);
}
} // namespace

void ErrorList::Add(std::string where, std::string message) {
    // The file name is copied in, so a later SetFile leaves earlier errors as they were.
    m_errors.push_back({m_file, KeepTail(std::move(where), 160), Json::Cut(message, 240)});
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
