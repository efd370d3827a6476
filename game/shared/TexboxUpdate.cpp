#include "game/shared/TexboxUpdate.h"

#include "engine/core/Reflect.h"

#include "engine/ui/Text.h"

namespace Systems::Language {

void TexboxUpdate::OnFirstFrame() { UpdateText(); }

// Not refreshed later: a label keeps the language it was first shown in.
void TexboxUpdate::UpdateText() { GetComponent<Engine::Text>()->SetText(m_languageText->GetLanguageText()); }

} // namespace Systems::Language

NODRETH_COMPONENT(Systems::Language::TexboxUpdate) {
    type.Field("m_languageText", &Systems::Language::TexboxUpdate::m_languageText);
    type.Needs<Engine::Text>();
    type.Required("m_languageText");
}
