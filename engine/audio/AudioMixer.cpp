#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace Audio {
namespace {
bool g_headless = true;
}
void SetHeadless(bool headless) { g_headless = headless; }
bool IsHeadless() { return g_headless; }
} // namespace Audio

namespace {

// A source that ends within this many clip frames of its last frame has
// ended: frame times summed in float never land exactly on a clip's length.
constexpr double EndTolerance = 0.01;

// The device queue is kept between these (seconds of sound): enough to ride
// over a slow frame, little enough that a footstep is heard with its step.
constexpr double QueueLow = 0.03;
constexpr double QueueHigh = 0.25;

}

// False once a non-looping source has reached its end.
bool AudioMixer::StepCursor(AudioSource& s, const AudioClip& clip, double frames) {
    s.m_cursor += frames;
    const double length = static_cast<double>(clip.Frames());
    if (s.m_cursor + EndTolerance < length) return true;
    if (s.loop) {
        s.m_cursor = std::fmod(s.m_cursor, length);
        if (length - s.m_cursor <= EndTolerance) s.m_cursor = 0.0;
        return true;
    }
    return false;
}

AudioMixer::AudioMixer(World& /*world*/) {
    if (!Audio::IsHeadless()) OpenDevice();
}

AudioMixer::~AudioMixer() {
    for (AudioSource* s : m_sources) s->m_mixer = nullptr;
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioMixer::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound device (") + SDL_GetError() + "); the game plays silently");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = OutputFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = OutputChannels;
    want.samples = 1024;
    want.callback = nullptr; // queued from the main thread
    SDL_AudioSpec got{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (m_device == 0) {
        Log::Warning(std::string("No sound device (") + SDL_GetError() + "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

void AudioMixer::Register(AudioSource& source) {
    if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end()) m_sources.push_back(&source);
}

void AudioMixer::Unregister(AudioSource& source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), &source), m_sources.end());
}

int AudioMixer::PlayingCount() const {
    return static_cast<int>(std::count_if(m_sources.begin(), m_sources.end(), [](AudioSource* s) { return s->IsPlaying(); }));
}

void AudioMixer::DrainNotifications() {
    const double seconds = Time::UnscaledDeltaTime();
    if (seconds <= 0.0) return;
    if (m_device != 0) Feed(seconds);
    else Advance(seconds);
}

void AudioMixer::Advance(double seconds) {
    for (AudioSource* s : m_sources) {
        if (!s->IsPlaying()) continue;
        const AudioClip& clip = *s->m_playingClip.TryGet();
        if (!StepCursor(*s, clip, seconds * clip.Frequency())) s->Stop();
    }
}

void AudioMixer::Feed(double seconds) {
    m_owedFrames += seconds * OutputFrequency;
    const int frames = static_cast<int>(m_owedFrames);
    m_owedFrames -= frames;
    if (frames <= 0) return;
    m_scratch16.resize(static_cast<size_t>(frames) * OutputChannels);
    Mix(m_scratch16.data(), frames);
    const uint32_t bytesPerSecond = OutputFrequency * OutputChannels * sizeof(int16_t);
    const uint32_t queued = SDL_GetQueuedAudioSize(m_device);
    if (queued > QueueHigh * bytesPerSecond) return; // the device is behind: drop rather than lag
    if (queued < QueueLow * bytesPerSecond) {
        // Ran dry (a long frame): pad with silence so the next frames do not crackle.
        std::vector<int16_t> silence(static_cast<size_t>(QueueLow * OutputFrequency) * OutputChannels, 0);
        SDL_QueueAudio(m_device, silence.data(), static_cast<uint32_t>(silence.size() * sizeof(int16_t)));
    }
    SDL_QueueAudio(m_device, m_scratch16.data(), static_cast<uint32_t>(m_scratch16.size() * sizeof(int16_t)));
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * OutputChannels, 0.0f);
    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    for (AudioSource* s : m_sources) {
        if (!s->IsPlaying()) continue;
        const AudioClip& clip = *s->m_playingClip.TryGet();
        const float gain = std::clamp(s->volume, 0.0f, 1.0f) * master;
        const float* samples = clip.Samples().data();
        const int channels = clip.Channels();
        const int64_t last = clip.Frames() - 1;
        const double step = static_cast<double>(clip.Frequency()) / OutputFrequency;
        double cursor = s->m_cursor;
        bool playing = true;
        for (int f = 0; f < frames; ++f) {
            // Linear interpolation between the two clip frames around the cursor.
            const int64_t i = static_cast<int64_t>(cursor);
            const int64_t j = i < last ? i + 1 : (s->loop ? 0 : last);
            const float t = static_cast<float>(cursor - static_cast<double>(i));
            float left, right;
            if (channels == 1) {
                left = right = samples[i] + (samples[j] - samples[i]) * t;
            } else {
                left = samples[2 * i] + (samples[2 * j] - samples[2 * i]) * t;
                right = samples[2 * i + 1] + (samples[2 * j + 1] - samples[2 * i + 1]) * t;
            }
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
            s->m_cursor = cursor;
            if (!StepCursor(*s, clip, step)) {
                playing = false;
                break;
            }
            cursor = s->m_cursor;
        }
        if (!playing) s->Stop();
    }
}

void AudioMixer::Mix(int16_t* out, int frames) {
    m_scratch.resize(static_cast<size_t>(frames) * OutputChannels);
    Mix(m_scratch.data(), frames);
    for (size_t i = 0; i < m_scratch.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(m_scratch[i], -1.0f, 1.0f) * 32767.0f));
}

} // namespace Engine
