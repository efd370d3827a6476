#include "game/interaction/ReactionClip.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/shared/AudioManager.h"

namespace Systems::Interaction::Reactions {

void ReactionClip::React() { CallLater("PlayAsSimplesound", m_delay); }

void ReactionClip::PlayAsSimplesound() {
    AudioManager::AudioManager::Instance()->PlaySimpleClip(m_clip, m_targetVolume);
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionClip) {
    using R = Systems::Interaction::Reactions::ReactionClip;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_clip", &R::m_clip);
    type.Field("m_delay", &R::m_delay);
    type.Field("m_targetVolume", &R::m_targetVolume);
    type.Method("PlayAsSimplesound", &R::PlayAsSimplesound);
    type.Required("m_clip");
    type.Range("m_targetVolume", 0.0, 1.0);
}
