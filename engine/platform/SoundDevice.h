// The sound device the mixer feeds: a queue of 16-bit interleaved samples
// that the device plays in order. The desktop's is SDL's audio queue; the
// browser's is WebAudio buffers scheduled back to back.
#pragma once

#include <cstdint>
#include <string>

namespace Engine::SoundDevice {

// 0 when there is none (the reason in `error`): the game then plays silently.
uint32_t Open(int frequency, int channels, std::string& error);
void Close(uint32_t device);
// Bytes queued and not yet played.
uint32_t QueuedBytes(uint32_t device);
void Queue(uint32_t device, const int16_t* samples, uint32_t bytes);

} // namespace Engine::SoundDevice
