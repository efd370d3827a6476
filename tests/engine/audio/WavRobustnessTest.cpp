// Sound files a designer drops into assets/ may be cut short, mislabelled or
// hand-edited: each is refused with a reason, never read past its end.
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Header {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int32_t blockAlign = -1; // -1: the honest one
    uint32_t fmtSize = 16;
    int64_t dataSize = -1;   // -1: the honest one
    size_t dataBytes = 8;    // bytes actually present after the data header
    bool withFmt = true;
    bool withData = true;
};

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

std::vector<uint8_t> Wav(const Header& h) {
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put(out, 0xFFFFFFFFu, 4); // a lying RIFF size: readers go by the chunks
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    if (h.withFmt) {
        out.insert(out.end(), {'f', 'm', 't', ' '});
        Put(out, h.fmtSize, 4);
        Put(out, h.format, 2);
        Put(out, h.channels, 2);
        Put(out, h.rate, 4);
        Put(out, h.rate * h.channels * h.bits / 8, 4);
        Put(out, h.blockAlign >= 0 ? static_cast<uint32_t>(h.blockAlign) : h.channels * h.bits / 8u, 2);
        Put(out, h.bits, 2);
        for (uint32_t i = 16; i < h.fmtSize && i < 64; ++i) out.push_back(0);
    }
    if (h.withData) {
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        Put(out, h.dataSize >= 0 ? static_cast<uint32_t>(h.dataSize) : static_cast<uint32_t>(h.dataBytes), 4);
        for (size_t i = 0; i < h.dataBytes; ++i) out.push_back(static_cast<uint8_t>(i * 37));
    }
    return out;
}

struct BadWav {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
};

Header With(void (*edit)(Header&)) {
    Header h;
    edit(h);
    return h;
}

} // namespace

TEST(WavRobustness, BadFilesAreRefusedWithTheirReason) {
    std::vector<uint8_t> truncatedHeader = Wav(Header{});
    truncatedHeader.resize(30); // cut inside the format chunk
    const BadWav cases[] = {
        {"empty file", {}, "not a WAV file"},
        {"only RIFF", {'R', 'I', 'F', 'F'}, "not a WAV file"},
        {"format chunk cut short", truncatedHeader, "the WAV format chunk is cut short"},
        {"no format chunk", Wav(With([](Header& h) { h.withFmt = false; })), "no format chunk"},
        {"format chunk too small", Wav(With([](Header& h) { h.fmtSize = 8; })), "the WAV format chunk is cut short (8 bytes; it needs at least 16)"},
        {"no data chunk", Wav(With([](Header& h) { h.withData = false; })), "no data chunk"},
        {"data size past the end", Wav(With([](Header& h) { h.dataSize = 100; })), "cut short (8 of 100 bytes)"},
        {"a 4 GB data chunk", Wav(With([](Header& h) { h.dataSize = 0xFFFFFFFFll; })), "cut short"},
        {"zero channels", Wav(With([](Header& h) { h.channels = 0; })), "channel count 0"},
        {"six channels", Wav(With([](Header& h) { h.channels = 6; })), "channel count 6"},
        {"24-bit", Wav(With([](Header& h) { h.bits = 24; h.dataBytes = 9; })), "sample size of 24 bits"},
        {"zero bits", Wav(With([](Header& h) { h.bits = 0; })), "sample size of 0 bits"},
        {"compressed", Wav(With([](Header& h) { h.format = 2; })), "unsupported WAV encoding 2"},
        {"floating point", Wav(With([](Header& h) { h.format = 3; h.bits = 32; })), "unsupported WAV encoding 3"},
        {"zero rate", Wav(With([](Header& h) { h.rate = 0; })), "sample rate 0"},
        {"huge rate", Wav(With([](Header& h) { h.rate = 0xFFFFFFFFu; })), "sample rate"},
        {"lying block size", Wav(With([](Header& h) { h.blockAlign = 0; })), "inconsistent WAV block size 0"},
    };
    for (const BadWav& bad : cases) {
        SCOPED_TRACE(bad.what);
        Engine::AudioClip clip;
        std::string error;
        EXPECT_FALSE(clip.ReadWav(bad.bytes, error));
        EXPECT_NE(error.find(bad.message), std::string::npos) << error;
        EXPECT_EQ(clip.Frames(), 0);
    }
}

TEST(WavRobustness, OddButValidFilesAreRead) {
    // A stereo 8-bit file whose data ends half a frame early: the whole frames play.
    Engine::AudioClip clip;
    std::string error;
    ASSERT_TRUE(clip.ReadWav(Wav(With([](Header& h) { h.channels = 2; h.bits = 8; h.dataBytes = 7; })), error)) << error;
    EXPECT_EQ(clip.Channels(), 2);
    EXPECT_EQ(clip.Frames(), 3);

    // Data shorter than one frame: a silent, empty clip rather than an error.
    Engine::AudioClip tiny;
    ASSERT_TRUE(tiny.ReadWav(Wav(With([](Header& h) { h.dataBytes = 1; })), error)) << error;
    EXPECT_EQ(tiny.Frames(), 0);

    // A chunk with a size running past the end before the data: no data found, no overrun.
    std::vector<uint8_t> bytes = Wav(With([](Header& h) { h.withData = false; }));
    bytes.insert(bytes.end(), {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2});
    Engine::AudioClip listed;
    EXPECT_FALSE(listed.ReadWav(bytes, error));
    EXPECT_NE(error.find("no data chunk"), std::string::npos) << error;
}

TEST(WavRobustness, AWriteThatFailsIsReported) {
    // A full disk: the bytes fit in the stream's buffer and fail only when flushed.
    std::string error;
    EXPECT_FALSE(Engine::AudioClip::WriteWav("/dev/full", 22050, 1, 16, std::vector<float>(64, 0.25f), error));
    EXPECT_NE(error.find("cannot write /dev/full"), std::string::npos) << error;
}
