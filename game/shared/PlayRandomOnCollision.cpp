/*
 * Joins the collision callback to a random draw: the clip goes straight from RandomClip to
 * ChangeAndPlayClip, which leaves the source playing as it was when the collection is empty.
 */
#include "game/shared/PlayRandomOnCollision.h"

#include "engine/core/Reflect.h"

#include "game/shared/ExtensionMethods.h"

namespace Systems::SoundSystem::Utilities {

void PlayRandomOnCollision::OnCollisionEntered(const Engine::Collision& /*collision*/) {
    ExtensionMethods::ExtensionMethods::ChangeAndPlayClip(m_audioSource, m_collectionClips->RandomClip());
}

} // namespace Systems::SoundSystem::Utilities

NODRETH_COMPONENT(Systems::SoundSystem::Utilities::PlayRandomOnCollision) {
    using P = Systems::SoundSystem::Utilities::PlayRandomOnCollision;
    type.Field("m_collectionClips", &P::m_collectionClips);
    type.Field("m_audioSource", &P::m_audioSource);
}
