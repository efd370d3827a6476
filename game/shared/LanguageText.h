// One text the player reads, authored in English and Spanish.
#pragma once

#include "engine/core/Asset.h"

#include <string>

namespace Scripts::Language {

class LanguageText final : public Engine::Asset {
public:
    std::string m_textEn; // multi-line
    std::string m_textSp; // multi-line

    // The text in the language of LanguageManager::Instance, read anew each
    // call. No fallback between languages: an empty Spanish text stays empty,
    // and a language other than English or Spanish gives "". With no manager
    // at all the English text is shown (and the log says so once).
    std::string GetLanguageText() const;
};

} // namespace Scripts::Language
