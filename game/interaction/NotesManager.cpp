/*
 * Fills and opens the note panel. The manager publishes itself through Instance on creation, which
 * is how a note reaction reaches it.
 */
#include "game/interaction/NotesManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Notes {

void NotesManager::OnCreated() { Instance.Set(*this); }

// The text is set before the panel is activated, so it opens on the new note; the event comes
// last.
void NotesManager::ShowNote(Engine::Ref<Scripts::Language::LanguageText> _languageText) {
    m_noteTextBox->SetText(_languageText->GetLanguageText());
    m_background->SetActive(true);
    m_onShowNote.Invoke();
}

} // namespace Systems::Notes

NODRETH_COMPONENT(Systems::Notes::NotesManager) {
    using N = Systems::Notes::NotesManager;
    type.Field("m_background", &N::m_background);
    type.Field("m_noteTextBox", &N::m_noteTextBox);
    type.Field("m_onShowNote", &N::m_onShowNote);
    type.Method("ShowNote", &N::ShowNote);
    type.Required("m_background");
    type.Required("m_noteTextBox");
}
