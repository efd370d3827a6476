// Mixes every playing audio source of a world and feeds the sound device.
//
// Mixing runs on the main thread once per frame (step 3 of the frame order,
// before gameplay), for exactly that frame's time: the device is fed
// through a queue, never a callback, so no lock guards the sources and a
// browser build can do the same. With no device (headless runs, or no
// sound hardware) the mixer only advances the sources.
#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;
class AudioSource;
namespace Platform {
class SoundDevice;
}

namespace Audio {
// Headless runs have no sound device (the default, so that tests and
// tools stay silent); the windowed runtime turns it off before the world
// makes its mixer.
void SetHeadless(bool headless);
bool IsHeadless();
} // namespace Audio

class AudioMixer final : public WorldService {
public:
    static constexpr int OutputFrequency = 48000; // frames per second
    static constexpr int OutputChannels = 2;

    explicit AudioMixer(World& world);
    ~AudioMixer() override;

    // Advances the audio clock by the frame's unscaled time.
    void AdvanceAudio() override;
    int Order() const override { return -100; }

    // Mixes `frames` stereo frames (interleaved, -1..1) of every playing
    // source into `out` and advances them by as much.
    void Mix(float* out, int frames);
    void Mix(int16_t* out, int frames);
    // Advances every playing source by `seconds` without mixing.
    void Advance(double seconds);

    bool HasDevice() const { return m_device != nullptr; }
    // Every source plays at its own volume times its group's times the master.
    float masterVolume = 1.0f;  // 0..1
    float musicVolume = 1.0f;   // 0..1: sources marked as music (the song, ambience)
    float effectsVolume = 1.0f; // 0..1: every other source
    // While set, no source moves on and the device hears silence; the same
    // holds while the game is paused (engine/core/GamePause.h).
    bool paused = false;
    bool IsSilenced() const;
    // The factor a source's own volume is multiplied by.
    float GroupVolume(const AudioSource& source) const;

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    int PlayingCount() const;

private:
    void OpenDevice();
    void Feed(double seconds);
    void FeedSilence(double seconds);
    static bool StepCursor(AudioSource& source, const AudioClip& clip, double frames);

    World& m_world;
    std::vector<AudioSource*> m_sources; // enabled sources; each leaves when disabled
    std::vector<float> m_scratch;
    std::vector<int16_t> m_scratch16;
    std::unique_ptr<Platform::SoundDevice> m_device;
    double m_owedFrames = 0.0; // fractional frames carried to the next frame
};

} // namespace Engine
