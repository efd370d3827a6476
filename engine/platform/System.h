// What the device does for the game outside its window: open a web address
// in the player's browser, and tell the language the player chose. The game
// calls these through Platform.h, which checks and traces first.
#pragma once

#include <string>

namespace Engine::Platform {

// Hands `url` (http or https, checked already) to the system's browser and
// returns at once; false with `why` when the browser could not be started.
bool OpenInBrowser(const std::string& url, std::string& why);

// The device's language as a locale ("es_ES.UTF-8", "pt-BR"); "" when unreported.
std::string DeviceLocale();

// The desktop's loop calls this between frames: browsers started earlier
// that have exited are reaped there, so no thread has to wait for them.
void ReapBrowsers();

} // namespace Engine::Platform
