// Opens the note panel with a note's text after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"
#include "game/shared/LanguageText.h"

namespace Systems::Interaction::Reactions {

class ReactionNote final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void ReactWithDealy();

    Engine::Ref<Scripts::Language::LanguageText> m_textOfnote;
    float m_delay = 0.0f; // seconds
};

} // namespace Systems::Interaction::Reactions
