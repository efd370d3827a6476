/*
 * Hands one clip and its volume to the shared audio manager after a delay, so the reaction needs
 * no audio source of its own.
 */
#include "game/interaction/ReactionClip.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/shared/AudioManager.h"

namespace Systems::Interaction::Reactions {

void ReactionClip::React() { CallLater<&ReactionClip::PlayAsSimplesound>(m_delay); }

// Clip and volume are read when the step runs, not when React is called.
void ReactionClip::PlayAsSimplesound() {
    AudioManager::AudioManager::Instance()->PlaySimpleClip(m_clip, m_targetVolume);
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionClip) {
    using R = Systems::Interaction::Reactions::ReactionClip;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_clip", &R::m_clip);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.Field("m_targetVolume", &R::m_targetVolume).Between(0, 1);
    type.DeferredStep("PlayAsSimplesound", &R::PlayAsSimplesound);
    type.Required("m_clip");
}
