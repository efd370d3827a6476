// The shared one-shot sound player: a pool of sources, the first free one plays each request.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"

#include <vector>

namespace Systems::AudioManager {

class AudioManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    std::vector<Engine::Ref<Engine::AudioSource>> m_audioSources; // the pool, searched in this order

    static inline Engine::ManagerInstance<AudioManager> Instance;

    // Plays `_clip` once at volume 1 (or `_volume`, 0..1) on the first source
    // that is not playing. With every source busy the request is dropped
    // (an information line says so): nothing is cut off or queued.
    void PlaySimpleClip(Engine::Ref<Engine::AudioClip> _clip);
    void PlaySimpleClip(Engine::Ref<Engine::AudioClip> _clip, float _volume);

    void OnCreated() override;

private:
    // The first source of the pool that is not playing, or none.
    Engine::Ref<Engine::AudioSource> GetAudioSource() const;
};

} // namespace Systems::AudioManager
