/*
 * Publishes the scene's manager on creation and settles the language on the first frame, so texts
 * read between those two steps still get the authored value. The missing-manager flag is static
 * because the warning is raised when there is no object to hold it.
 */
#include "game/shared/LanguageManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"

#include <string>

namespace Scripts::Language {

bool LanguageManager::s_reportedMissing = false;

void LanguageManager::OnCreated() {
    Instance.Set(*this);
    // A new manager ends the silence, so a later stretch without one is warned about again.
    s_reportedMissing = false;
}

void LanguageManager::OnFirstFrame() {
    if (!m_autodetecLanguage) return;
    // A French device, for example, gets English.
    m_systemUserLanguage = Engine::Platform::GetSystemLanguage() == Engine::SystemLanguage::Spanish
                               ? Engine::SystemLanguage::Spanish
                               : Engine::SystemLanguage::English;
}

void LanguageManager::ReportMissingOnce(std::string_view textPath) {
    if (s_reportedMissing) return;
    s_reportedMissing = true;
    Engine::Log::Warning("No LanguageManager in the loaded scenes: texts are shown in English (first asked by \"" +
                         std::string(textPath) + "\")");
}

} // namespace Scripts::Language

NODRETH_COMPONENT(Scripts::Language::LanguageManager) {
    type.Field("m_systemUserLanguage", &Scripts::Language::LanguageManager::m_systemUserLanguage);
    type.Field("m_autodetecLanguage", &Scripts::Language::LanguageManager::m_autodetecLanguage);
}
