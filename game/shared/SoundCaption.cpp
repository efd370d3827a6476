#include "game/shared/SoundCaption.h"

#include "engine/core/Reflect.h"
#include "game/shared/Captions.h"

#include <algorithm>

namespace Systems::Captions {

namespace {
uint64_t g_lastId = 0; // ids only: never used to reach a caption
}

void SoundCaption::OnCreated() { m_id = ++g_lastId; }

void SoundCaption::OnEnabled() { Engine::AudioSource::OnStarted.Add(this, &SoundCaption::Heard); }
void SoundCaption::OnDisabled() { Engine::AudioSource::OnStarted.Remove(this, &SoundCaption::Heard); }

void SoundCaption::Heard(Engine::AudioSource& source) {
    const Engine::AudioClip* started = source.clip.TryGet();
    if (!started) return;
    const bool ours = std::any_of(m_clips.begin(), m_clips.end(), [&](const auto& c) { return c.TryGet() == started; });
    if (!ours) return;
    // A scene with captions but no manager (a test's own) simply shows none.
    const auto manager = Captions::Instance();
    if (Captions* captions = manager.TryGet()) captions->Show(*this);
}

} // namespace Systems::Captions

NODRETH_COMPONENT(Systems::Captions::SoundCaption) {
    using S = Systems::Captions::SoundCaption;
    type.Field("m_clips", &S::m_clips);
    type.Field("m_text", &S::m_text);
    type.Field("m_group", &S::m_group);
}
