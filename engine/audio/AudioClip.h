// A sound clip: samples read from a WAV file (PCM 8 or 16 bit, mono or
// stereo, any sample rate) or an Ogg Vorbis file (mono or stereo), kept as
// floats in -1..1 for the mixer.
#pragma once

#include "engine/core/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip : public Asset {
public:
    // Interleaved, `channels` values per frame.
    const std::vector<float>& Samples() const { return m_samples; }
    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; } // frames per second
    int64_t Frames() const { return m_channels > 0 ? static_cast<int64_t>(m_samples.size()) / m_channels : 0; }
    float Length() const { return m_frequency > 0 ? static_cast<float>(static_cast<double>(Frames()) / m_frequency) : 0.0f; }

    // Reads a WAV or, named .ogg, an Ogg Vorbis file; `error` says what is
    // wrong with one it refuses.
    bool LoadFile(const std::string& absolutePath, std::string& error) override;
    // Same, from bytes already in memory.
    bool ReadWav(const std::vector<uint8_t>& bytes, std::string& error);
    bool ReadOgg(const std::vector<uint8_t>& bytes, std::string& error);

    // A clip read from a file outside the asset cache (tools, tests); named
    // after the file. Empty with `error` set when the file is refused.
    static std::shared_ptr<AudioClip> FromFile(const std::string& absolutePath, std::string& error);
    // A clip made in code; `name` is what the trace shows.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int frequency, int channels, std::vector<float> samples);

    // Writes interleaved samples (-1..1) as a PCM WAV of 8 or 16 bits.
    static bool WriteWav(const std::string& path, int frequency, int channels, int bitsPerSample,
                         const std::vector<float>& samples, std::string& error);

private:
    std::vector<float> m_samples;
    int m_channels = 0;
    int m_frequency = 0;
};

} // namespace Engine
