#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cmath>

NODRETH_COMPONENT(Engine::AudioSource) {
    type.Field("clip", &Engine::AudioSource::clip);
    type.Field("volume", &Engine::AudioSource::volume).Between(0, 1);
    type.Field("loop", &Engine::AudioSource::loop);
    type.Field("playOnEnable", &Engine::AudioSource::playOnEnable);
    type.Field("music", &Engine::AudioSource::music);
    type.State("time", &Engine::AudioSource::Time);
    type.Method("Play", &Engine::AudioSource::Play);
    type.Method("Stop", &Engine::AudioSource::Stop);
}

namespace Engine {

void AudioSource::OnEnabled() {
    m_mixer = &GetWorld().Service<AudioMixer>();
    m_mixer->Register(*this);
    if (playOnEnable) Play();
}

void AudioSource::OnDisabled() {
    Stop();
    if (m_mixer) m_mixer->Unregister(*this);
    m_mixer = nullptr;
}

void AudioSource::Play() {
    if (!m_mixer) {
        if (!IsActiveAndEnabled()) {
            Log::Warning("Cannot play the disabled audio source " + Describe());
            return;
        }
        // Enabled, but its OnEnabled has not run yet (another component of
        // the same object plays it from its own OnEnabled).
        m_mixer = &GetWorld().Service<AudioMixer>();
        m_mixer->Register(*this);
    }
    m_cursor = 0.0;
    AudioClip* playing = clip.TryGet();
    if (!playing || playing->Frames() == 0) {
        m_playing = false; // nothing to play: is-playing reads false at once
        m_playingClip.Reset();
        return;
    }
    m_playing = true;
    m_playingClip = clip;
    Trace::Emit(GetWorld(), "sound", {{"object", Object().Path()}, {"clip", playing->Name()}});
    OnStarted.Raise(*this);
}

void AudioSource::Stop() {
    m_playing = false;
    m_cursor = 0.0;
    m_playingClip.Reset();
}

bool AudioSource::IsPlaying() const {
    return m_playing && m_playingClip.IsValid() && clip.TryGet() == m_playingClip.TryGet();
}

float AudioSource::Time() const {
    const AudioClip* c = m_playingClip.TryGet();
    return IsPlaying() && c ? static_cast<float>(m_cursor / c->Frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = m_playingClip.TryGet();
    if (!IsPlaying() || !c) return;
    // std::clamp passes NaN through, and the mixer would index the clip with
    // it: a NaN position means the start.
    const double frames = std::isnan(seconds) ? 0.0 : static_cast<double>(seconds) * c->Frequency();
    m_cursor = std::clamp(frames, 0.0, static_cast<double>(c->Frames()));
}

} // namespace Engine
