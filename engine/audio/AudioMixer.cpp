/*
 * Resamples a world's playing sources to 48 kHz stereo, sums them and queues the result on the
 * sound device. AdvanceAudio is the per-frame entry: it feeds silence while silenced, mixes when
 * there is a device, and otherwise only moves the sources on. Each source's m_cursor, a fractional
 * position in clip frames, is the state these paths share. Mix and StepCursor apply the same end
 * and loop rule to it, so a change to one belongs in the other, or runs with and without a device
 * would end sounds at different times.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/GamePause.h"
#include "engine/core/Session.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/SoundDevice.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace Audio {
namespace {
bool g_headless = true;
// The first lambda returns a closure that puts the present value back; the second gives the value
// as text. The constant exists so that the registration runs at static initialisation.
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "audio", [] { return [headless = g_headless] { g_headless = headless; }; },
    [] { return std::string(g_headless ? "headless" : "device"); });
}
// The flag is read when a mixer is constructed, so a later change neither opens nor closes the
// device of an existing one.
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
// At 48000 frames per second the limits are 1440 and 12000 queued frames.
constexpr double QueueHigh = 0.25;

}

// False once a non-looping source has reached its end.
bool AudioMixer::StepCursor(AudioSource& s, const AudioClip& clip, double frames) {
    // In a clip of 100 frames, a step from 99 to 100.5 ends the source, or puts a looping one at
    // 0.5.
    s.m_cursor += frames;
    const double length = static_cast<double>(clip.Frames());
    if (s.m_cursor + EndTolerance < length) return true;
    if (s.loop) {
        s.m_cursor = std::fmod(s.m_cursor, length);
        // A cursor of 99.995 counts as the end of 100 frames, yet fmod leaves it at 99.995.
        // Setting it to 0 keeps the same end from being met again on the next step.
        if (length - s.m_cursor <= EndTolerance) s.m_cursor = 0.0;
        return true;
    }
    return false;
}

AudioMixer::AudioMixer(World& world) : m_world(world) {
    if (!Audio::IsHeadless()) OpenDevice();
}

AudioMixer::~AudioMixer() {
    // The mixer does not own its sources, so they are told that it is gone rather than left with a
    // dangling pointer.
    for (AudioSource* s : m_sources) s->m_mixer = nullptr;
}

void AudioMixer::OpenDevice() {
    std::string why;
    m_device = Platform::OpenSoundDevice(OutputFrequency, OutputChannels, why);
    // A failed open leaves m_device null, and from then on the mixer behaves as in a headless run.
    if (!m_device) Log::Warning("No sound device (" + why + "); the game plays silently");
}

void AudioMixer::Register(AudioSource& source) {
    // A source listed twice would be mixed twice as loud and advance at double speed.
    if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end()) m_sources.push_back(&source);
}

void AudioMixer::Unregister(AudioSource& source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), &source), m_sources.end());
}

int AudioMixer::PlayingCount() const {
    return static_cast<int>(std::count_if(m_sources.begin(), m_sources.end(), [](AudioSource* s) { return s->IsPlaying(); }));
}

bool AudioMixer::IsSilenced() const { return paused || IsGamePaused(m_world); }

float AudioMixer::GroupVolume(const AudioSource& source) const {
    const float group = source.music ? musicVolume : effectsVolume;
    // Each factor is clamped before the product, so a master of 2 counts as 1 and cannot make up
    // for a low group volume.
    return std::clamp(masterVolume, 0.0f, 1.0f) * std::clamp(group, 0.0f, 1.0f);
}

void AudioMixer::AdvanceAudio() {
    const double seconds = m_world.GetClock().unscaledDeltaTime; // our world's, not the current one's
    if (seconds <= 0.0) return;
    if (IsSilenced()) {
        // Without a device there is nothing to do while silenced. In both cases the cursors stay
        // put, so the sounds resume where they stopped.
        if (m_device) FeedSilence(seconds);
        return;
    }
    if (m_device) Feed(seconds);
    else Advance(seconds);
}

void AudioMixer::Advance(double seconds) {
    // The list is walked directly, here and in Mix, so Stop must not add or remove sources.
    for (AudioSource* s : m_sources) {
        if (!s->IsPlaying()) continue;
        const AudioClip& clip = *s->m_playingClip.TryGet();
        if (!StepCursor(*s, clip, seconds * clip.Frequency())) s->Stop();
    }
}

void AudioMixer::FeedSilence(double seconds) {
    // The fraction is carried over, or the sound would slowly fall behind the clock. A frame of
    // 0.0167 s is 801.6 frames: 801 go out now, and the next such frame makes 802.2, so 802.
    m_owedFrames += seconds * OutputFrequency;
    const int frames = static_cast<int>(m_owedFrames);
    m_owedFrames -= frames;
    if (frames <= 0 || static_cast<double>(m_device->QueuedFrames()) > QueueHigh * OutputFrequency) return;
    m_scratch16.assign(static_cast<size_t>(frames) * OutputChannels, 0);
    m_device->Queue(m_scratch16.data(), static_cast<size_t>(frames));
}

void AudioMixer::Feed(double seconds) {
    m_owedFrames += seconds * OutputFrequency;
    const int frames = static_cast<int>(m_owedFrames);
    m_owedFrames -= frames;
    if (frames <= 0) return;
    m_scratch16.resize(static_cast<size_t>(frames) * OutputChannels);
    // Mixing comes before the queue is looked at, so the sources advance even when the result is
    // dropped and stay in step with the game.
    Mix(m_scratch16.data(), frames);
    const auto queued = static_cast<double>(m_device->QueuedFrames());
    if (queued > QueueHigh * OutputFrequency) return; // the device is behind: drop rather than lag
    if (queued < QueueLow * OutputFrequency) {
        // Ran dry (a long frame): pad with silence so the next frames do not crackle.
        const auto silenceFrames = static_cast<size_t>(QueueLow * OutputFrequency);
        std::vector<int16_t> silence(silenceFrames * OutputChannels, 0);
        // The silence goes in ahead of the new sound. With 500 frames queued and 800 mixed, the
        // queue ends at 500 + 1440 + 800 = 2740.
        m_device->Queue(silence.data(), silenceFrames);
    }
    m_device->Queue(m_scratch16.data(), static_cast<size_t>(frames));
}

// Adds each source on top of the others without limiting the sum. For each source the loop
// alternates between a fast run inside the clip and single frames at its end, where looping and
// stopping are decided.
void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * OutputChannels, 0.0f);
    for (AudioSource* s : m_sources) {
        if (!s->IsPlaying()) continue;
        const AudioClip& clip = *s->m_playingClip.TryGet();
        const float gain = std::clamp(s->volume, 0.0f, 1.0f) * GroupVolume(*s);
        const float* samples = clip.Samples().data();
        const int channels = clip.Channels();
        const int64_t last = clip.Frames() - 1;
        // Clip frames per output frame: 0.5 for a 24000 Hz clip, 0.91875 for a 44100 Hz one.
        const double step = static_cast<double>(clip.Frequency()) / OutputFrequency;
        const double length = static_cast<double>(clip.Frames());
        double cursor = s->m_cursor;
        bool playing = true;
        int f = 0;
        while (f < frames) {
            // The run of output frames whose two clip frames are both inside
            // the clip: mixed without end checks (the costly part of a mix).
            const double room = static_cast<double>(last) - cursor;
            // With 10 clip frames, last is 9. From cursor 7 at step 0.5 the run is ceil(2 / 0.5) =
            // 4 output frames, at 7, 7.5, 8 and 8.5, each with a next frame to blend with.
            const int run = room > 0.0 ? static_cast<int>(std::min<double>(frames - f, std::ceil(room / step))) : 0;
            float* o = out + 2 * f;
            // 32.32 fixed point inside the run: an integer add per frame.
            constexpr double One = 4294967296.0;
            // The upper 32 bits of pos are the clip frame and the lower 32 the fraction between it
            // and the next. The added 0.5 rounds the step to the nearest value.
            const uint64_t fixedStep = static_cast<uint64_t>(step * One + 0.5);
            uint64_t pos = static_cast<uint64_t>(cursor * One);
            constexpr float Fraction = 1.0f / 4294967296.0f;
            if (channels == 1) {
                for (int k = 0; k < run; ++k, pos += fixedStep) {
                    // The step is rounded, so the indices are still held to the last frame.
                    const int64_t i = std::min(static_cast<int64_t>(pos >> 32), last);
                    const int64_t j = std::min(i + 1, last);
                    const float t = static_cast<float>(pos & 0xffffffffu) * Fraction;
                    const float v = (samples[i] + (samples[j] - samples[i]) * t) * gain;
                    o[2 * k] += v;
                    o[2 * k + 1] += v;
                }
            } else {
                for (int k = 0; k < run; ++k, pos += fixedStep) {
                    const int64_t i = std::min(static_cast<int64_t>(pos >> 32), last);
                    const int64_t j = std::min(i + 1, last);
                    const float t = static_cast<float>(pos & 0xffffffffu) * Fraction;
                    o[2 * k] += (samples[2 * i] + (samples[2 * j] - samples[2 * i]) * t) * gain;
                    o[2 * k + 1] += (samples[2 * i + 1] + (samples[2 * j + 1] - samples[2 * i + 1]) * t) * gain;
                }
            }
            // Taken back from the fixed-point position, so that what follows continues exactly
            // where the run left off.
            if (run > 0) cursor = static_cast<double>(pos) / One;
            f += run;
            if (f >= frames) break;
            // The clip's last frame: ends, wraps to the start, or blends into it.
            if (cursor + EndTolerance >= length) {
                if (!s->loop) {
                    playing = false;
                    break;
                }
                cursor = std::fmod(cursor, length);
                if (length - cursor <= EndTolerance) cursor = 0.0;
                continue;
            }
            const int64_t i = std::min(static_cast<int64_t>(cursor), last);
            // A looping clip blends towards its first frame, so the seam does not click: at 9.5 of
            // 10 frames the output is half of frame 9 and half of frame 0. Otherwise the last
            // frame is blended with itself and simply held.
            const int64_t j = s->loop ? 0 : last;
            const float t = static_cast<float>(cursor - static_cast<double>(i));
            for (int ch = 0; ch < 2; ++ch) {
                const int c = channels == 1 ? 0 : ch;
                const float a = samples[channels * i + c];
                const float b = samples[channels * j + c];
                out[2 * f + ch] += (a + (b - a) * t) * gain;
            }
            cursor += step;
            ++f;
        }
        s->m_cursor = cursor;
        // The block may fill up just as the clip ends. Testing here stops or wraps the source in
        // this call, as StepCursor would, instead of leaving it playing until the next one.
        if (playing && cursor + EndTolerance >= length) {
            if (s->loop) {
                s->m_cursor = std::fmod(cursor, length);
                if (length - s->m_cursor <= EndTolerance) s->m_cursor = 0.0;
            } else {
                playing = false;
            }
        }
        if (!playing) s->Stop();
    }
}

// Clamps only after all sources are summed: two at 0.8 make 1.6, which becomes 32767 instead of
// wrapping to a negative value. The float mix has a buffer of its own, since Feed passes
// m_scratch16 as out.
void AudioMixer::Mix(int16_t* out, int frames) {
    m_scratch.resize(static_cast<size_t>(frames) * OutputChannels);
    Mix(m_scratch.data(), frames);
    for (size_t i = 0; i < m_scratch.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(m_scratch[i], -1.0f, 1.0f) * 32767.0f));
}

} // namespace Engine
