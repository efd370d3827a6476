// Decides, once per scene, the language every text of the game is shown in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/platform/Platform.h"

#include <string_view>

namespace Scripts::Language {

class LanguageManager final : public Engine::Component {
public:
    Engine::SystemLanguage m_systemUserLanguage = Engine::SystemLanguage::English; // the language in use
    // Before the first frame, replace the language from the device's: Spanish
    // devices get Spanish, every other device English.
    bool m_autodetecLanguage = true;

    static inline Engine::ManagerInstance<LanguageManager> Instance;
    Engine::SystemLanguage CurrentUserLanguage() const { return m_systemUserLanguage; }

    void OnCreated() override;
    void OnFirstFrame() override;

    // One warning per stretch without a manager, naming the text that asked.
    static void ReportMissingOnce(std::string_view textPath);

private:
    static bool s_reportedMissing;
};

} // namespace Scripts::Language
