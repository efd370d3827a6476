/*
 * Opens, feeds and closes an SDL audio device in queue mode, with SDL's device id as the handle
 * and 0 for failure. Each successful Open holds one reference to the audio subsystem, which Close
 * gives back.
 */
#include "engine/platform/SoundDevice.h"

#include <SDL.h>

namespace Engine::SoundDevice {

uint32_t Open(int frequency, int channels, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = nullptr; // queued from the main thread
    SDL_AudioSpec got{};
    // The final 0 allows no format changes, so SDL converts where the hardware differs and queued
    // samples keep the requested layout.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        // The message is copied before the subsystem is shut down.
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void Close(uint32_t device) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t QueuedBytes(uint32_t device) { return SDL_GetQueuedAudioSize(device); }

void Queue(uint32_t device, const int16_t* samples, uint32_t bytes) { SDL_QueueAudio(device, samples, bytes); }

} // namespace Engine::SoundDevice
