// The browser's sound device: each queued block becomes a WebAudio buffer
// scheduled right after the previous one, so the page plays the mixer's
// stream in order. The context stays suspended until the player's first tap
// (browsers allow sound only after a gesture); the page resumes it then and
// suspends it while the page is hidden.
#include "engine/platform/SoundDevice.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, nodreth_sound_open, (int frequency, int channels), {
    const AudioContextType = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!AudioContextType) return 0;
    let context;
    try { context = new AudioContextType({ sampleRate: frequency }); }
    catch (e) { try { context = new AudioContextType(); } catch (e2) { return 0; } }
    Module.nodrethSound = { context: context, next: 0, frequency: frequency, channels: channels };
    if (Module.onSoundOpened) Module.onSoundOpened(context);
    return 1;
});

EM_JS(void, nodreth_sound_close, (), {
    const s = Module.nodrethSound;
    if (s) { s.context.close(); Module.nodrethSound = null; }
});

EM_JS(int, nodreth_sound_queued_bytes, (), {
    const s = Module.nodrethSound;
    if (!s) return 0;
    const ahead = Math.max(0, s.next - s.context.currentTime);
    return Math.floor(ahead * s.frequency) * s.channels * 2;
});

EM_JS(void, nodreth_sound_queue, (const int16_t* samples, int bytes), {
    const s = Module.nodrethSound;
    if (!s || bytes <= 0) return;
    const frames = Math.floor(bytes / 2 / s.channels);
    if (frames <= 0) return;
    const buffer = s.context.createBuffer(s.channels, frames, s.frequency);
    const first = samples >> 1;
    for (let c = 0; c < s.channels; ++c) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) out[i] = HEAP16[first + i * s.channels + c] / 32768;
    }
    const node = s.context.createBufferSource();
    node.buffer = buffer;
    node.connect(s.context.destination);
    const now = s.context.currentTime;
    if (s.next < now) s.next = now;
    node.start(s.next);
    s.next += frames / s.frequency;
});
// clang-format on

namespace Engine::SoundDevice {

uint32_t Open(int frequency, int channels, std::string& error) {
    if (nodreth_sound_open(frequency, channels) == 0) {
        error = "this browser has no WebAudio";
        return 0;
    }
    return 1;
}

void Close(uint32_t) { nodreth_sound_close(); }

uint32_t QueuedBytes(uint32_t) { return static_cast<uint32_t>(nodreth_sound_queued_bytes()); }

void Queue(uint32_t, const int16_t* samples, uint32_t bytes) { nodreth_sound_queue(samples, static_cast<int>(bytes)); }

} // namespace Engine::SoundDevice
