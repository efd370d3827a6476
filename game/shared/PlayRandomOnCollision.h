// Plays a random clip of a collection each time a body starts touching this object.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/shared/ClipCollection.h"

namespace Systems::SoundSystem::Utilities {

class PlayRandomOnCollision final : public Engine::Component {
public:
    Engine::Ref<ClipCollection> m_collectionClips;
    Engine::Ref<Engine::AudioSource> m_audioSource;

    // Every new contact restarts the source with a fresh draw, however light the hit.
    void OnCollisionEntered(const Engine::Collision& collision) override;
};

} // namespace Systems::SoundSystem::Utilities
