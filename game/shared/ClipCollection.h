// A designer's set of sound clips to draw one from at random (footsteps, impacts, reactions).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"

#include <vector>

namespace Systems::SoundSystem {

class ClipCollection final : public Engine::Asset {
public:
    std::vector<Engine::Ref<Engine::AudioClip>> m_clipCollection; // at least one when drawn from

    // One clip, each equally likely; repeats are allowed. An empty
    // collection is a data error: logged naming the asset, and no clip.
    Engine::Ref<Engine::AudioClip> RandomClip() const;
};

} // namespace Systems::SoundSystem
