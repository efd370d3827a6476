// Plays one clip through the shared one-shot sound player after a delay.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"

namespace Systems::Interaction::Reactions {

class ReactionClip final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void PlayAsSimplesound();

    Engine::Ref<Engine::AudioClip> m_clip;
    float m_delay = 0.0f;        // seconds
    float m_targetVolume = 1.0f; // 0..1
};

} // namespace Systems::Interaction::Reactions
