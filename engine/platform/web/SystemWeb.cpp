// The browser's links (a new tab, with no way back into the game's page) and
// locale (the browser's first language).
#include "engine/platform/System.h"

#include <emscripten.h>

#include <cstdlib>

namespace Engine::Platform {

bool OpenInBrowser(const std::string& url, std::string& why) {
    const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") === null ? 1 : 1; }, url.c_str());
    if (!opened) why = "the browser refused to open a tab";
    return opened != 0;
}

void ReapBrowsers() {}

std::string DeviceLocale() {
    char* raw = static_cast<char*>(EM_ASM_PTR({
        const language = (globalThis.navigator && navigator.language) || "";
        return stringToNewUTF8(language.replace("-", "_"));
    }));
    std::string locale(raw ? raw : "");
    std::free(raw);
    return locale;
}

} // namespace Engine::Platform
