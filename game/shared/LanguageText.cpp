/*
 * Maps the manager's current language to one of two stored strings, dealing with a missing manager
 * before any language is looked at.
 */
#include "game/shared/LanguageText.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "game/shared/LanguageManager.h"

namespace Scripts::Language {

std::string LanguageText::GetLanguageText() const {
    const LanguageManager* manager = LanguageManager::Instance().TryGet();
    if (!manager) {
        // A scene without a manager still shows words rather than blanks.
        LanguageManager::ReportMissingOnce(Path());
        return m_textEn;
    }
    switch (manager->CurrentUserLanguage()) {
    case Engine::SystemLanguage::English: return m_textEn;
    case Engine::SystemLanguage::Spanish: return m_textSp;
    // Device detection picks only English or Spanish, so getting here takes another value in
    // m_systemUserLanguage, which is also a registered field.
    default: return {};
    }
}

} // namespace Scripts::Language

NODRETH_ASSET(Scripts::Language::LanguageText) {
    type.Field("m_textEn", &Scripts::Language::LanguageText::m_textEn);
    type.Field("m_textSp", &Scripts::Language::LanguageText::m_textSp);
}
