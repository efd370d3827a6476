/*
 * Draws one clip through the shared random picker, handing it this asset's path so that the error
 * for an empty collection names the asset to mend.
 */
#include "game/shared/ClipCollection.h"

#include "engine/core/Reflect.h"

#include "game/shared/ExtensionMethods.h"

namespace Systems::SoundSystem {

Engine::Ref<Engine::AudioClip> ClipCollection::RandomClip() const {
    return ExtensionMethods::ExtensionMethods::GetRandomClip(m_clipCollection, "clip collection \"" + Path() + "\"");
}

} // namespace Systems::SoundSystem

NODRETH_ASSET(Systems::SoundSystem::ClipCollection) {
    type.Field("m_clipCollection", &Systems::SoundSystem::ClipCollection::m_clipCollection);
}
