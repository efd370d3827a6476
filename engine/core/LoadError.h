// Errors found in scene, asset and scenario files. Each names the file, the
// place inside the document ("objects[0].components[1].fields.m_delay") and
// what is wrong, so that a designer can go straight to it.
#pragma once

#include <string>
#include <vector>

namespace Engine {

struct LoadError {
    std::string file;    // as the user named it: "assets/scenes/Hall.json"
    std::string where;   // JSON path, or "line 3, column 14" for malformed JSON; may be empty
    std::string message; // "unknown field 'm_dealy'"

    // "assets/scenes/Hall.json: objects[0].name: must be a string"
    std::string Format() const;
};

class ErrorList {
public:
    explicit ErrorList(std::string file = {}) : m_file(std::move(file)) {}
    // Both parts are cut to a readable length: a key or value of 6 KB
    // quoted whole would bury every other line.
    void Add(std::string where, std::string message);
    void Append(const ErrorList& other) { m_errors.insert(m_errors.end(), other.m_errors.begin(), other.m_errors.end()); }
    bool Empty() const { return m_errors.empty(); }
    size_t Size() const { return m_errors.size(); }
    const std::vector<LoadError>& Errors() const { return m_errors; }
    const std::string& File() const { return m_file; }
    void SetFile(std::string file) { m_file = std::move(file); }

private:
    std::string m_file;
    std::vector<LoadError> m_errors;
};

// JSON path helpers: Key("objects[0]", "name") is "objects[0].name".
std::string JsonKey(const std::string& path, const std::string& key);
std::string JsonIndex(const std::string& path, size_t index);

// Line and column (from 1) of a byte offset in `text`.
std::string LineAndColumn(const std::string& text, size_t byteOffset);

} // namespace Engine
