// Writes a text into a UI text one letter at a time and says when it is done.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Text.h"
#include "game/shared/LanguageText.h"

#include <string>

namespace Systems::Typewritter {

class Typewritter final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // Starts writing `_languageText` in the language in use. A writing already
    // under way goes on beside the new one: both then write the newest text.
    void Writte(Engine::Ref<Scripts::Language::LanguageText> _languageText);

    void OnFirstFrame() override; // writes m_languageText

private:
    Engine::Routine WritteRoutine();

    Engine::Ref<Engine::Text> m_textBox;
    Engine::Ref<Scripts::Language::LanguageText> m_languageText; // written as the component starts
    float m_timeBetweenCharacters = 0.02f; // seconds after each letter
    Engine::SceneEvent m_onEndWrite;       // the whole text is on the sign

    std::u16string m_tempString; // the text being written, read afresh at every step
};

} // namespace Systems::Typewritter
