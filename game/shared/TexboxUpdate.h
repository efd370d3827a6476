// Fills the UI text on its own object from a localised text, once, before the first frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/shared/LanguageText.h"

namespace Systems::Language {

class TexboxUpdate final : public Engine::Component {
    NODRETH_REFLECTED
public:
    Engine::Ref<Scripts::Language::LanguageText> m_languageText;

    void OnFirstFrame() override;

private:
    void UpdateText();
};

} // namespace Systems::Language
