/*
 * Waits out a delay and then hands one message to the feedback manager. React is the entry point
 * and only schedules ReactWithDelay, so the text and the sound flag are read when the delay ends.
 */
#include "game/interaction/SendFeedback.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/interaction/FeedbackManager.h"

namespace Systems::Feedback {

void SendFeedback::React() { CallLater<&SendFeedback::ReactWithDelay>(m_delay); }

// Needs a FeedbackManager in Instance by the time the delay has run out.
void SendFeedback::ReactWithDelay() { FeedbackManager::Instance()->ShowMessage(m_languageText, m_sounded); }

} // namespace Systems::Feedback

NODRETH_COMPONENT(Systems::Feedback::SendFeedback) {
    using R = Systems::Feedback::SendFeedback;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_languageText", &R::m_languageText);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.Field("m_sounded", &R::m_sounded);
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    type.Required("m_languageText");
}
