#include "engine/core/JsonRead.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Engine::Json {

namespace {

bool IsNumberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// One pass over the text before the parser sees it: the parser itself copes
// with both, but it throws a number overflow without saying where, and the
// readers after it walk values recursively.
bool Screen(std::string_view text, std::string& where, std::string& error) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth) {
                where = LineAndColumn(std::string(text), i + 1);
                error = "lists and objects nested deeper than " + std::to_string(MaxDepth) + " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < text.size() && IsNumberChar(text[end])) ++end;
            // Only an exponent or over 300 digits reach past 1.8e308: every
            // other number is left to the parser (which reads numbers with
            // strtod too, so this agrees with it), not read twice.
            const std::string_view digits = text.substr(i, end - i);
            const bool mayOverflow = digits.size() > 300 || digits.find_first_of("eE") != std::string_view::npos;
            if (mayOverflow && std::isinf(std::strtod(std::string(digits).c_str(), nullptr))) {
                where = LineAndColumn(std::string(text), i + 1);
                error = "the number " + Cut(digits) + " is beyond the range of a number";
                return false;
            }
            i = end - 1;
        }
    }
    return true;
}

} // namespace

std::string Cut(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Never split a UTF-8 sequence.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

std::string Excerpt(const nlohmann::json& value, size_t limit) {
    return Cut(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), limit);
}

bool Parse(std::string_view text, nlohmann::json& out, std::string& where, std::string& error) {
    where.clear();
    if (!Screen(text, where, error)) return false;
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        where = LineAndColumn(std::string(text), e.byte);
        error = "malformed JSON: " + Cut(e.what(), 200);
    } catch (const nlohmann::json::exception& e) {
        error = "malformed JSON: " + Cut(e.what(), 200);
    }
    out = nullptr;
    return false;
}

bool Parse(std::string_view text, nlohmann::json& out, ErrorList& errors) {
    std::string where, error;
    if (Parse(text, out, where, error)) return true;
    errors.Add(std::move(where), std::move(error));
    return false;
}

bool ReadFile(const std::string& path, FileKind kind, nlohmann::json& out, ErrorList& errors) {
    std::string text, why;
    const FileReadResult read = ReadFileOfKind(path, kind, text, why);
    if (read != FileReadResult::Read) {
        errors.Add("", read == FileReadResult::Missing ? std::string("cannot read the file: it is missing")
                                                        : "cannot read the file: " + why);
        return false;
    }
    return Parse(text, out, errors);
}

} // namespace Engine::Json
