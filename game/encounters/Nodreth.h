// The monster's footsteps: its walk clip's footfall events call MakeFeetSound.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/shared/ClipCollection.h"

namespace Characters {

class Nodreth final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // One step, right foot first, then alternating.
    void MakeFeetSound();
    bool NextIsLeft() const { return m_isLeft; }

private:
    Engine::Ref<Engine::AudioSource> m_feets;
    Engine::Ref<Systems::SoundSystem::ClipCollection> m_leftFeetCollection;
    Engine::Ref<Systems::SoundSystem::ClipCollection> m_rightFeetCollection;
    bool m_isLeft = false; // the next step is the left foot's
};

} // namespace Characters
