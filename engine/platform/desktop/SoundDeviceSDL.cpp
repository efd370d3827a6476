// The desktop's sound output: an SDL2 audio device fed through its queue.
#include "engine/platform/SoundDevice.h"

#include <SDL.h>

namespace Engine::Platform {

namespace {

// Owns the open device and one hold on SDL's audio subsystem, both taken in OpenSoundDevice; the
// device closes before the subsystem is let go.
class SdlSoundDevice final : public SoundDevice {
public:
    SdlSoundDevice(SDL_AudioDeviceID device, int channels) : m_device(device), m_channels(channels) {}
    ~SdlSoundDevice() override {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    size_t QueuedFrames() const override {
        // A frame is one sample for each channel: in stereo 4 bytes, so 4096 queued bytes are 1024
        // frames.
        return SDL_GetQueuedAudioSize(m_device) / (sizeof(int16_t) * static_cast<size_t>(m_channels));
    }
    void Queue(const int16_t* samples, size_t frames) override {
        SDL_QueueAudio(m_device, samples, static_cast<Uint32>(frames * sizeof(int16_t) * static_cast<size_t>(m_channels)));
    }

private:
    SDL_AudioDeviceID m_device;
    int m_channels;
};

} // namespace

std::unique_ptr<SoundDevice> OpenSoundDevice(int frequency, int channels, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = nullptr; // queued from the main thread
    SDL_AudioSpec got{};
    // Allowing no changes makes SDL convert from the format asked for, so `got` can be ignored and
    // `channels` holds for the byte counts.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // A device opens paused and would play nothing of its queue until this.
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlSoundDevice>(device, channels);
}

} // namespace Engine::Platform
