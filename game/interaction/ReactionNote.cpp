/*
 * Passes a note's text to the notes manager after a delay; the manager then fills and opens the
 * panel.
 */
#include "game/interaction/ReactionNote.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/interaction/NotesManager.h"

namespace Systems::Interaction::Reactions {

void ReactionNote::React() { CallLater<&ReactionNote::ReactWithDealy>(m_delay); }

// Instance is read when the delay ends, so the last manager created by then shows the note.
void ReactionNote::ReactWithDealy() { Notes::NotesManager::Instance()->ShowNote(m_textOfnote); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionNote) {
    using R = Systems::Interaction::Reactions::ReactionNote;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_textOfnote", &R::m_textOfnote);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.DeferredStep("ReactWithDealy", &R::ReactWithDealy);
    type.Required("m_textOfnote");
}
