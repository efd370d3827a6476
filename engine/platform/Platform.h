// What the game asks of the device: its language, quitting, opening a web
// address in the browser, and the frame rate it would like.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

enum class SystemLanguage { Unknown, English, Spanish, Catalan, Portuguese, French, German, Italian };

namespace Platform {

// The device's language, from LC_ALL, LC_MESSAGES or LANG ("es_ES.UTF-8"),
// unless a scenario or test has set it.
SystemLanguage GetSystemLanguage();
// The two-letter code behind it ("es"; "" when unreported).
std::string SystemLanguageCode();
// Overrides the environment: an ISO code ("es", "pt_BR") or a language
// name ("Spanish"); "" means unreported. False for neither.
bool SetSystemLanguage(std::string_view codeOrName);
// Whether SetSystemLanguage would take `codeOrName` (it changes nothing).
bool IsSystemLanguage(std::string_view codeOrName);
// Back to reading the environment.
void ResetSystemLanguage();
const char* ToString(SystemLanguage language);

// Opens `url` in the system browser: http and https only; the request is
// logged and, in headless runs, only traced. The browser is a fixed program
// given the address as its one argument, never through a shell.
bool OpenURL(std::string_view url);
// Headless runs open nothing on the desktop.
void SetHeadless(bool headless);
bool IsHeadless();

// Quits at the end of this frame (the current world's loop ends).
void Quit();
// The frame rate the game asks for; the windowed loop honours it.
void SetTargetFrameRate(int framesPerSecond);

} // namespace Platform
} // namespace Engine
