/*
 * Gives a rigid body one impulse for each React, inside the call or through a deferred step.
 */
#include "game/interaction/ReactionAddForceRb.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Interaction::Reactions {

void ReactionAddForceRb::React() {
    // Zero and negative delays take the direct path; 0.5 schedules the push half a second later.
    if (m_delay > 0.0f) CallLater<&ReactionAddForceRb::ReactWithDelay>(m_delay);
    else ReactWithDelay();
}

void ReactionAddForceRb::ReactWithDelay() { m_targetRigidbody->AddImpulse(m_targetVector); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionAddForceRb) {
    using R = Systems::Interaction::Reactions::ReactionAddForceRb;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_targetVector", &R::m_targetVector);
    type.Field("m_targetRigidbody", &R::m_targetRigidbody);
    // Accepts negative values, since React treats them as no delay.
    type.Field("m_delay", &R::m_delay).Seconds().AnyValue();
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    type.Required("m_targetRigidbody");
}
