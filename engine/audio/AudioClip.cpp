/*
 * Reads WAV and Ogg Vorbis bytes into interleaved float samples, and writes such samples back out
 * as PCM WAV. LoadFile picks a reader by the file name; each reader works in local variables and
 * sets the samples, channel count and rate together at its end, so a refused file leaves the clip
 * unchanged. FromFile and FromSamples wrap this into new, named clips. WriteWav is independent of
 * any clip and lays out the same header that ReadWav checks.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/OggVorbis.h"
#include "engine/core/Reflect.h"
#include "engine/core/FileRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

NODRETH_ASSET(Engine::AudioClip) { type.Extensions({".wav", ".ogg"}); }

namespace Engine {

namespace {

// WAV numbers are little-endian: the bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Takes the low 16 bits and drops the rest, which is what Put32 relies on for its two halves.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

} // namespace

// The ending is matched in lower case only; any other name goes to the WAV reader, which then
// refuses bytes without a RIFF header.
bool AudioClip::LoadFile(const std::string& absolutePath, std::string& error) {
    // The name decides the reader, and so how large the file may be.
    const bool ogg = absolutePath.size() >= 4 && absolutePath.compare(absolutePath.size() - 4, 4, ".ogg") == 0;
    std::vector<uint8_t> bytes;
    std::string why;
    if (ReadFileOfKind(absolutePath, ogg ? FileKind::CompressedSound : FileKind::Sound, bytes, why) != FileReadResult::Read) {
        error = "cannot open the sound file" + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    return ogg ? ReadOgg(bytes, error) : ReadWav(bytes, error);
}

bool AudioClip::ReadOgg(const std::vector<uint8_t>& bytes, std::string& error) {
    OggVorbis::Sound sound;
    if (!OggVorbis::Decode(bytes.data(), bytes.size(), sound, error)) return false;
    m_samples = std::move(sound.samples);
    m_channels = sound.channels;
    m_frequency = sound.rate;
    return true;
}

// Collects the format and data chunks in whatever order they come and reads them only after the
// walk, since the samples cannot be understood without the format. Other chunks are stepped over,
// and a repeated chunk replaces the earlier one. fmt and data point into bytes, so nothing may
// change that vector meanwhile.
bool AudioClip::ReadWav(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t at = 12;
    // A chunk header is 8 bytes. Fewer bytes left at the end are ignored, and the subtraction for
    // available cannot wrap.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15 of the chunk, hence the minimum of 16.
            if (size > available || size < 16) {
                error = "the WAV format chunk is cut short (" + std::to_string(std::min<size_t>(size, available)) +
                        " bytes; it needs at least 16)";
                return false;
            }
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (size > available) {
                error = "the sound data is cut short (" + std::to_string(available) + " of " + std::to_string(size) + " bytes)";
                return false;
            }
            data = chunk + 8;
            dataSize = size;
        }
        // A chunk of 5 bytes moves at by 8 + 5 + 1 = 14. Without the pad byte the next tag would
        // be read one byte early.
        at += 8 + static_cast<size_t>(size) + (size & 1u); // chunks are padded to even sizes
    }
    if (!fmt || fmtSize < 16) {
        error = "the WAV file has no format chunk";
        return false;
    }
    if (!data) {
        error = "the WAV file has no data chunk";
        return false;
    }
    uint16_t format = U16(fmt);
    const int channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    const uint16_t blockAlign = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    // The 26 bytes cover the two read at offset 24. A shorter extensible chunk keeps the value
    // 0xFFFE and is refused just below.
    if (format == FormatExtensible && fmtSize >= 26) format = U16(fmt + 24); // the sub-format's first field
    if (format != FormatPcm) {
        error = "unsupported WAV encoding " + std::to_string(format) + " (only PCM is read)";
        return false;
    }
    if (bits != 8 && bits != 16) {
        error = "unsupported WAV sample size of " + std::to_string(bits) + " bits (8 or 16 are read)";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = "unsupported WAV channel count " + std::to_string(channels) + " (mono or stereo are read)";
        return false;
    }
    if (rate == 0 || rate > 384000) {
        error = "unsupported WAV sample rate " + std::to_string(rate);
        return false;
    }
    // 16-bit stereo needs 2 * 16 / 8 = 4. The match also makes blockAlign at least 1, so the
    // division below is never by zero.
    if (blockAlign != channels * bits / 8) {
        error = "inconsistent WAV block size " + std::to_string(blockAlign);
        return false;
    }
    // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, 4 samples, and the last 2 bytes
    // are left out.
    const size_t frames = dataSize / blockAlign;
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes
        // about 0.992.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (static_cast<float>(data[i]) - 128.0f) / 128.0f;
    } else {
        // 16-bit samples are signed, so the cast to int16_t must come before the float: 0x8000
        // becomes -1, not +1.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(static_cast<int16_t>(U16(data + 2 * i))) / 32768.0f;
    }
    m_samples = std::move(samples);
    m_channels = channels;
    m_frequency = static_cast<int>(rate);
    return true;
}

// The clip's path becomes the part after the last '/', or the whole string when there is none.
std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& absolutePath, std::string& error) {
    auto clip = std::make_shared<AudioClip>();
    if (!clip->LoadFile(absolutePath, error)) return nullptr;
    const size_t slash = absolutePath.find_last_of('/');
    clip->SetPath(slash == std::string::npos ? absolutePath : absolutePath.substr(slash + 1));
    return clip;
}

// The values are stored as given. The samples must be interleaved for the stated channel count, as
// Frames() divides by it.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->SetPath(std::move(name));
    clip->m_frequency = frequency;
    clip->m_channels = channels;
    clip->m_samples = std::move(samples);
    return clip;
}

bool AudioClip::WriteWav(const std::string& path, int frequency, int channels, int bitsPerSample,
                         const std::vector<float>& samples, std::string& error) {
    if ((bitsPerSample != 8 && bitsPerSample != 16) || (channels != 1 && channels != 2) || frequency <= 0) {
        error = "WAV files are written as 8 or 16 bit, mono or stereo, at a positive rate";
        return false;
    }
    const uint32_t bytesPerSample = static_cast<uint32_t>(bitsPerSample / 8);
    const uint32_t dataSize = static_cast<uint32_t>(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize + 1);
    PutTag(out, "RIFF");
    // The RIFF size counts all that follows its own 8 bytes, the pad byte included. Three 8-bit
    // mono samples give 36 + 3 + 1 = 40, in a file of 48 bytes.
    Put32(out, 36 + dataSize + (dataSize & 1u));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, FormatPcm);
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per frame: 48000 Hz 16-bit stereo gives 192000 and 4. ReadWav
    // refuses a file whose second value does not fit.
    Put32(out, static_cast<uint32_t>(frequency) * static_cast<uint32_t>(channels) * bytesPerSample);
    Put16(out, static_cast<uint32_t>(channels) * bytesPerSample);
    Put16(out, static_cast<uint32_t>(bitsPerSample));
    PutTag(out, "data");
    Put32(out, dataSize);
    for (float s : samples) {
        // Clamped first, since a sample beyond full scale would wrap to the opposite sign in the
        // casts. In 8 bits -1, 0 and 1 become 1, 128 and 255; in 16 bits the ends are -32767 and
        // 32767.
        const float c = std::clamp(s, -1.0f, 1.0f);
        if (bitsPerSample == 8) out.push_back(static_cast<uint8_t>(std::lround(c * 127.0f) + 128));
        else Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    // The pad byte is in the RIFF size but not in the data chunk's own size.
    if (dataSize & 1u) out.push_back(0);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close(); // a full disk shows only when the buffer is flushed
    // A path that could not be opened is caught here too, because writing to an unopened stream
    // sets its fail state.
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace Engine
