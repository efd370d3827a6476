/*
 * Answers questions about language and headless mode from one mutex-guarded state, and carries out
 * the game's requests to open an address, quit or change the frame rate. A language override wins
 * over the device's locale, which is read again on each query without one; either way the result
 * is a short lower-case code that a table maps to the enum. Quitting and the frame rate go to the
 * current world and do nothing when there is none. Session can capture the state and restore it.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Session.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/System.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace Engine {

static const bool kLanguageRegistered = RegisterEnum<SystemLanguage>(
    "SystemLanguage", {{"Unknown", 0}, {"English", 1}, {"Spanish", 2}, {"Catalan", 3}, {"Portuguese", 4},
                       {"French", 5}, {"German", 6}, {"Italian", 7}});

namespace Platform {

namespace {

struct State {
    std::mutex mutex;
    // No value means the environment decides; an empty string is an override in its own right and
    // means the language is unreported.
    std::optional<std::string> languageCode; // set by a scenario or test
    bool headless = false;
};
// A function-local static is built on first use, so the registration below can reach the state
// whatever the order of static initialisation.
State& S() {
    static State s;
    return s;
}

// The first function copies both settings under the lock and returns a function that writes them
// back. That one takes the lock itself, since it runs after the first lock has been released.
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "platform",
    [] {
        std::lock_guard lock(S().mutex);
        return [language = S().languageCode, headless = S().headless] {
            std::lock_guard lock(S().mutex);
            S().languageCode = language;
            S().headless = headless;
        };
    },
    [] {
        std::lock_guard lock(S().mutex);
        return std::string(S().headless ? "headless" : "windowed") + ", language " +
               (S().languageCode ? "'" + *S().languageCode + "'" : std::string("from the environment"));
    });

struct Known {
    const char* code;
    const char* name;
    SystemLanguage language;
};
constexpr Known kKnown[] = {
    {"en", "English", SystemLanguage::English},       {"es", "Spanish", SystemLanguage::Spanish},
    {"ca", "Catalan", SystemLanguage::Catalan},       {"pt", "Portuguese", SystemLanguage::Portuguese},
    {"fr", "French", SystemLanguage::French},         {"de", "German", SystemLanguage::German},
    {"it", "Italian", SystemLanguage::Italian},
};

// "es_ES.UTF-8" -> "es"; "C" and "POSIX" report no language.
std::string CodeOf(std::string_view locale) {
    std::string code;
    // Reading stops at the first character that is not a letter, so "pt_BR" and "pt-BR" both give
    // "pt", and an empty locale gives an empty code.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code == "c" || code == "posix") return {};
    return code;
}

std::string EnvironmentCode() { return CodeOf(DeviceLocale()); }

} // namespace

std::string SystemLanguageCode() {
    // The mutex is not recursive, so callers such as GetSystemLanguage must not hold it when they
    // come here.
    std::lock_guard lock(S().mutex);
    return S().languageCode ? *S().languageCode : EnvironmentCode();
}

SystemLanguage GetSystemLanguage() {
    const std::string code = SystemLanguageCode();
    // A code outside the table, such as "nl", yields Unknown here although SystemLanguageCode
    // still reports it.
    for (const Known& k : kKnown)
        if (code == k.code) return k.language;
    return SystemLanguage::Unknown;
}

namespace {
// The code a language setting stands for; false when it is neither a known
// name nor a plain code.
bool CodeFor(std::string_view codeOrName, std::string& code) {
    // Names match exactly, case included: "Spanish" gives "es", while "spanish" is read as a
    // seven-letter code and refused. Empty input skips both steps and succeeds with an empty code.
    code.clear();
    for (const Known& k : kKnown)
        if (codeOrName == k.name) code = k.code;
    if (code.empty() && !codeOrName.empty()) {
        code = CodeOf(codeOrName);
        // CodeOf looks only at the leading letters, so the whole text is checked too: "es ES"
        // would give "es", but its space makes it neither a name nor a code.
        const bool plain = std::all_of(codeOrName.begin(), codeOrName.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '@';
        });
        if (code.size() < 2 || code.size() > 3 || !plain) return false;
    }
    return true;
}
} // namespace

bool IsSystemLanguage(std::string_view codeOrName) {
    std::string code;
    return CodeFor(codeOrName, code);
}

bool SetSystemLanguage(std::string_view codeOrName) {
    std::string code;
    // Parsing comes before the lock and the write, so refused input leaves the earlier setting in
    // place.
    if (!CodeFor(codeOrName, code)) return false;
    std::lock_guard lock(S().mutex);
    S().languageCode = code;
    return true;
}

void ResetSystemLanguage() {
    std::lock_guard lock(S().mutex);
    S().languageCode.reset();
}

const char* ToString(SystemLanguage language) {
    for (const Known& k : kKnown)
        if (k.language == language) return k.name;
    return "Unknown";
}

void SetHeadless(bool headless) {
    std::lock_guard lock(S().mutex);
    S().headless = headless;
}

bool IsHeadless() {
    std::lock_guard lock(S().mutex);
    return S().headless;
}

bool OpenURL(std::string_view url) {
    const std::string u(url);
    std::string scheme;
    const size_t colon = u.find("://");
    if (colon != std::string::npos) scheme = u.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool control = std::any_of(u.begin(), u.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if ((scheme != "http" && scheme != "https") || u.size() <= colon + 3 || control) {
        Log::Warning("not opening '" + u + "': only http and https addresses open");
        return false;
    }
    Log::Info("opening URL " + u);
    if (Trace::Enabled()) Trace::Emit("urlOpened", {{"url", u}});
    // Comes after the log and the trace, so a headless run still records the request and reports
    // success without starting a browser.
    if (IsHeadless()) return true;
    std::string why;
    if (!OpenInBrowser(u, why)) {
        Log::Warning(why + " for " + u);
        return false;
    }
    return true;
}

void Quit() {
    if (World* w = World::Current()) w->Quit();
}

void SetTargetFrameRate(int framesPerSecond) {
    if (World* w = World::Current()) w->SetTargetFrameRate(framesPerSecond);
}

} // namespace Platform
} // namespace Engine
