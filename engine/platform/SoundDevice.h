// The sound output. The mixer (engine/audio) is ours and mixes on the main
// thread once per frame; it feeds the device through a queue, never a
// callback, so no lock guards the sources and a browser can do the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Platform {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Frames queued and not yet heard.
    virtual size_t QueuedFrames() const = 0;
    // Appends `frames` interleaved 16-bit frames (of the channels it was
    // opened with) to what the device plays.
    virtual void Queue(const int16_t* samples, size_t frames) = 0;
};

// Opens the default output at `frequency` frames a second and `channels`
// channels, playing at once; null with `why` when there is none (the game
// then plays silently).
std::unique_ptr<SoundDevice> OpenSoundDevice(int frequency, int channels, std::string& why);

} // namespace Engine::Platform
