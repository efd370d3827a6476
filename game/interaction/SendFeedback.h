// Shows a message on the message panel after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"
#include "game/shared/LanguageText.h"

namespace Systems::Feedback {

class SendFeedback final : public Engine::Component, public Interaction::Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void ReactWithDelay();

    Engine::Ref<Scripts::Language::LanguageText> m_languageText;
    float m_delay = 0.0f;  // seconds
    bool m_sounded = true; // raises the panel's m_onShowMessage
};

} // namespace Systems::Feedback
