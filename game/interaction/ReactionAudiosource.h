// Plays an audio source after a delay, first swapping in a random clip of a collection when it has one.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"
#include "game/shared/ClipCollection.h"

namespace Systems::Interaction::Reactions {

class ReactionAudiosource final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void ReactWithDelay();

    Engine::Ref<Engine::AudioSource> m_audioSource;
    Engine::Ref<SoundSystem::ClipCollection> m_clipCollection; // none: the source keeps its own clip
    float m_delay = 0.0f; // seconds
};

} // namespace Systems::Interaction::Reactions
