// One caption: whenever any audio source starts one of m_clips, the captions
// show m_text (if captions are on and a Captions manager is in the scene).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/shared/LanguageText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Systems::Captions {

class SoundCaption final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::AudioClip>> m_clips;
    Engine::Ref<Scripts::Language::LanguageText> m_text;
    std::string m_group; // empty: every start shows; else only a change within the group

    uint64_t Id() const { return m_id; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Heard(Engine::AudioSource& source);

    uint64_t m_id = 0; // tells captions of one group apart
};

} // namespace Systems::Captions
