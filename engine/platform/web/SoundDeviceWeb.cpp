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

EM_JS(int, nodreth_sound_queued_frames, (), {
    const s = Module.nodrethSound;
    if (!s) return 0;
    return Math.floor(Math.max(0, s.next - s.context.currentTime) * s.frequency);
});

EM_JS(void, nodreth_sound_queue, (const int16_t* samples, int frames), {
    const s = Module.nodrethSound;
    if (!s || frames <= 0) return;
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

namespace Engine::Platform {

namespace {

class WebSoundDevice final : public SoundDevice {
public:
    ~WebSoundDevice() override { nodreth_sound_close(); }
    size_t QueuedFrames() const override { return static_cast<size_t>(nodreth_sound_queued_frames()); }
    void Queue(const int16_t* samples, size_t frames) override { nodreth_sound_queue(samples, static_cast<int>(frames)); }
};

} // namespace

std::unique_ptr<SoundDevice> OpenSoundDevice(int frequency, int channels, std::string& why) {
    if (nodreth_sound_open(frequency, channels) == 0) {
        why = "this browser has no WebAudio";
        return nullptr;
    }
    return std::make_unique<WebSoundDevice>();
}

} // namespace Engine::Platform
