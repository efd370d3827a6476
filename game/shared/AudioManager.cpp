/*
 * Plays short sounds through a fixed pool of sources. A request asks GetAudioSource for an idle
 * source, sets its volume and hands source and clip to ChangeAndPlayClip. No list of playing
 * sounds is kept: a source is free again as soon as it stops playing.
 */
#include "game/shared/AudioManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::AudioManager {

void AudioManager::OnCreated() { Instance.Set(*this); }

Engine::Ref<Engine::AudioSource> AudioManager::GetAudioSource() const {
    // Every pool entry must refer to a source, as each is dereferenced unchecked. An empty pool
    // ends in the same empty result as a busy one.
    for (const auto& source : m_audioSources)
        if (!source->IsPlaying()) return source;
    return {};
}

void AudioManager::PlaySimpleClip(Engine::Ref<Engine::AudioClip> _clip) { PlaySimpleClip(std::move(_clip), 1.0f); }

void AudioManager::PlaySimpleClip(Engine::Ref<Engine::AudioClip> _clip, float _volume) {
    Engine::Ref<Engine::AudioSource> source = GetAudioSource();
    if (!source) {
        // The clip may be empty, so its name is read only after a test.
        const Engine::AudioClip* clip = _clip.TryGet();
        Engine::Log::Info("Every sound source of " + Describe() + " is playing: " +
                          (clip ? "\"" + clip->Name() + "\"" : std::string("the sound")) + " is dropped");
        return;
    }
    // Set on every request, because the source may still carry the volume of an earlier sound.
    source->volume = _volume;
    ExtensionMethods::ExtensionMethods::ChangeAndPlayClip(source, _clip);
}

} // namespace Systems::AudioManager

NODRETH_COMPONENT(Systems::AudioManager::AudioManager) {
    using A = Systems::AudioManager::AudioManager;
    type.Field("m_audioSources", &A::m_audioSources);
    // The cast picks the one-argument overload; the bare name would be ambiguous between the two.
    type.Method("PlaySimpleClip", static_cast<void (A::*)(Engine::Ref<Engine::AudioClip>)>(&A::PlaySimpleClip));
}
