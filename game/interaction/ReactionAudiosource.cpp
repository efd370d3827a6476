/*
 * Plays an audio source once its delay is over. The choice between a random clip and the source's
 * own is made in the deferred step, so each React gets its own draw.
 */
#include "game/interaction/ReactionAudiosource.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::Interaction::Reactions {

void ReactionAudiosource::React() { CallLater<&ReactionAudiosource::ReactWithDelay>(m_delay); }

void ReactionAudiosource::ReactWithDelay() {
    // The collection is optional, so its absence is a normal case and not an error.
    if (const SoundSystem::ClipCollection* collection = m_clipCollection.TryGet())
        ExtensionMethods::ExtensionMethods::ChangeAndPlayClip(m_audioSource, collection->RandomClip());
    else
        m_audioSource->Play();
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionAudiosource) {
    using R = Systems::Interaction::Reactions::ReactionAudiosource;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_audioSource", &R::m_audioSource);
    type.Field("m_clipCollection", &R::m_clipCollection);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    // Both branches need the source, so it alone is required.
    type.Required("m_audioSource");
}
