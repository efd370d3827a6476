// The note panel: opens with the text of the note the player interacted with.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/shared/LanguageText.h"

namespace Systems::Notes {

// There is no closing operation: the scene's own control hides m_background.
class NotesManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // The last manager created; nothing clears it.
    static inline Engine::ManagerInstance<NotesManager> Instance;

    // A note shown while the panel is open replaces the text.
    void ShowNote(Engine::Ref<Scripts::Language::LanguageText> _languageText);

    void OnCreated() override;

private:
    Engine::Ref<Engine::SceneObject> m_background; // the note panel
    Engine::Ref<Engine::Text> m_noteTextBox;
    Engine::SceneEvent m_onShowNote; // each time a note is shown

};

} // namespace Systems::Notes
