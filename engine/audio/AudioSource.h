// Plays one sound clip at a time on its object: the breathing, the
// footsteps, the final song, every pooled one-shot.
//
// Is-playing ends once the clip's length has been played (looping clips
// play until stopped). The audio clock is the frame clock: each frame
// advances every playing source by that frame's unscaled time, whether the
// sound goes to a device or nowhere, so headless runs end sounds exactly on
// time. Disabling the source, or deactivating its object, stops it.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {

class AudioMixer;

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;        // none: Play does nothing
    float volume = 1.0f;        // 0..1
    bool loop = false;
    bool playOnEnable = false;  // starts the clip each time the source is enabled
    bool music = false;         // the song and ambience: the music volume, not the effects one

    // Starts the clip from its beginning (restarts it when already playing).
    // Needs an enabled source in an active object.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip; 0 when stopped.
    float Time() const;
    void SetTime(float seconds);

    void OnEnabled() override;
    void OnDisabled() override;

    // Every source that starts a clip, as it starts (captions listen).
    static inline Event<void(AudioSource&)> OnStarted;

private:
    friend class AudioMixer;
    bool m_playing = false;
    double m_cursor = 0.0;      // in clip frames (fractional: the mixer resamples)
    Ref<AudioClip> m_playingClip; // the clip started: changing `clip` stops the sound
    AudioMixer* m_mixer = nullptr; // our world's service, set while enabled
};

} // namespace Engine
