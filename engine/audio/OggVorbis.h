// Ogg Vorbis sound files, decoded whole into the floats a clip keeps.
//
// The music and the long clips ship compressed (a tenth of their WAV size);
// the short ones stay WAV. A file is checked page by page before the decoder
// sees it: every page whole and with a matching checksum, one stream ending
// in its end-of-stream page at the end of the file, and a length the game can
// hold. The decoder then works inside one fixed block of memory, so no
// header can make it allocate more than that, and what it decodes must be
// exactly the length the stream claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::OggVorbis {

// The most samples (frames times channels) a decoded file may hold: as many
// as the largest WAV the game reads holds, five minutes of stereo at 48 kHz.
constexpr int64_t kMaxSamples = int64_t{1} << 25;
// The decoder's whole working memory (headers, codebooks, buffers): the
// game's files need 170 KB, libvorbis's 48 kHz stereo at any quality 220 KB.
constexpr size_t kDecoderMemory = size_t{1} << 20;

struct Sound {
    int channels = 0;
    int rate = 0;               // frames per second
    std::vector<float> samples; // interleaved, -1..1
};

// True when `bytes` begin like an Ogg file.
bool LooksLikeOgg(const uint8_t* bytes, size_t size);

// Decodes a whole file. On refusal `out` is left empty and `error` is a
// sentence without the file's name, such as "the sound data is cut short
// (the Ogg page at byte 4096 needs 4200 bytes; 100 are there)".
bool Decode(const uint8_t* bytes, size_t size, Sound& out, std::string& error);

// The checksum an Ogg page carries (over the page with its checksum field
// zeroed); tools and the fuzz harness use it to write pages that pass.
uint32_t PageChecksum(const uint8_t* page, size_t size);

} // namespace Engine::OggVorbis
