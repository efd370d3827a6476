/*
 * Turns the bytes of an Ogg Vorbis file into interleaved floats, or refuses them with a sentence
 * saying why. Decode drives it: CheckPages walks the pages in order, compares each with the one
 * before, and gathers the first two packets through Headers so that CheckComments can test the
 * second. Once that succeeds, stb_vorbis opens the same bytes. The frame count taken from the last
 * page then steers the rest: it is held to the size limit, helps size the buffer and must equal
 * what is decoded.
 */
#include "engine/audio/OggVorbis.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

// The decoder's code comes from the system's stb library (the browser build
// and the fuzz targets compile it from this same header themselves).
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Engine::OggVorbis {

namespace {

// The fixed part of a page; byte 26 gives the number of segment lengths that follow it, then comes
// the body. With two segments of 255 and 10 bytes, a page takes 27 + 2 + 265 = 294 bytes.
constexpr size_t kPageHeader = 27;
constexpr uint8_t kContinued = 0x01, kFirstPage = 0x02, kLastPage = 0x04;

// Little-endian whatever the machine: bytes 01 02 00 00 give 513. Each byte is widened before its
// shift, since a plain byte would become a signed int and shifting it by 24 could reach the sign
// bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Runs from the last byte to the first, so p[0] ends up lowest. Eight 0xff bytes give -1, which
// CheckPages refuses as a length.
int64_t I64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            // Works from the top bit down. For i = 1 the set bit needs seven shifts to reach the
            // top, and the eighth drops it and leaves the polynomial, so t[1] is 0x04c11db7.
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

std::string At(size_t offset) { return "at byte " + std::to_string(offset); }

const char* DecoderReason(int code) {
    switch (code) {
    case VORBIS_outofmem: return "its headers need more decoder memory than a sound may use";
    case VORBIS_feature_not_supported: return "it uses floor type 0, which is not read";
    case VORBIS_too_many_channels: return "it has too many channels";
    case VORBIS_unexpected_eof: return "its headers are cut short";
    case VORBIS_invalid_setup: return "its Vorbis setup header is damaged";
    case VORBIS_invalid_stream: return "its Vorbis data is damaged";
    case VORBIS_invalid_first_page: return "its first page holds no Vorbis identification header";
    case VORBIS_bad_packet_type: return "its Vorbis headers are missing or out of order";
    case VORBIS_ogg_skeleton_not_supported: return "it is an Ogg skeleton stream, not a plain Vorbis one";
    default: return "its Vorbis stream cannot be read";
    }
}

// The first two packets (the identification and the comment header), put
// together from the pages' segments as they go by.
struct Headers {
    std::vector<uint8_t> packets[2];
    // Counts the finished packets, and so is also the index of the one being filled.
    int done = 0;
    // A 300-byte packet arrives as segments of 255 and 45, and one of exactly 255 bytes as 255 and
    // 0, so an empty segment matters too. A packet that crosses a page goes on growing because
    // nothing is reset between pages.
    void Add(const uint8_t* segment, size_t length) {
        if (done >= 2) return;
        packets[done].insert(packets[done].end(), segment, segment + length);
        if (length < 255) ++done; // a segment shorter than 255 bytes ends its packet
    }
};

// The comment header's lengths, each within the packet: the decoder takes
// them on trust (a length of 2^32 - 1 makes it write before its buffer).
// A packet that is no comment header at all is the decoder's to refuse.
bool CheckComments(const std::vector<uint8_t>& packet, std::string& error) {
    const size_t n = packet.size();
    if (n < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return true;
    size_t at = 7;
    auto field = [&](uint32_t& value) { // false when the packet ends first
        // The subtraction cannot wrap: `at` starts at 7 with n at least 7, and it moves only after
        // a check that the bytes are there.
        if (n - at < 4) return false;
        value = U32(packet.data() + at);
        at += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    // Compared with what is left rather than added to `at` first, so a huge length cannot wrap
    // round. In a 20-byte packet 9 bytes remain after this field, so a vendor length of 10 is
    // refused.
    bool whole = field(vendor) && vendor <= n - at;
    if (whole) {
        at += vendor;
        whole = field(count);
    }
    // The count comes from the file, but a huge one costs little: each round uses up at least four
    // bytes or ends the loop.
    for (uint32_t i = 0; whole && i < count; ++i) {
        uint32_t length = 0;
        whole = field(length) && length <= n - at;
        if (whole) at += length;
    }
    if (!whole) error = "the Vorbis comment header is damaged (a length in it runs past its end)";
    return whole;
}

// The stream's pages, checked whole: what the decoder is then handed is one
// complete, undamaged stream. The last page's granule position is the
// stream's length in frames.
bool CheckPages(const uint8_t* bytes, size_t size, int64_t& frames, std::string& error) {
    Headers headers;
    size_t at = 0;
    uint32_t serial = 0, sequence = 0;
    uint8_t flags = 0;
    int64_t granule = -1;
    while (at < size) {
        if (size - at < kPageHeader) {
            error = "the sound data is cut short (the Ogg page " + At(at) + " has " + std::to_string(size - at) +
                    " of its 27 header bytes)";
            return false;
        }
        const uint8_t* page = bytes + at;
        if (std::memcmp(page, "OggS", 4) != 0) {
            error = "the Ogg stream is damaged " + At(at) + " (no page starts there)";
            return false;
        }
        if (page[4] != 0) {
            error = "unsupported Ogg page version " + std::to_string(page[4]) + " " + At(at);
            return false;
        }
        const size_t segments = page[26];
        size_t length = kPageHeader + segments;
        // The segment table is read only when all of it is there. Otherwise `length` keeps the
        // header and table size, which is already more than what is left, and the next test
        // refuses the page.
        if (size - at >= length)
            for (size_t s = 0; s < segments; ++s) length += page[kPageHeader + s];
        if (size - at < length) {
            error = "the sound data is cut short (the Ogg page " + At(at) + " needs " + std::to_string(length) +
                    " bytes; " + std::to_string(size - at) + " are there)";
            return false;
        }
        // Needs the length test above, as it reads the whole page. The fields used below come from
        // a page that has passed it.
        if (PageChecksum(page, length) != U32(page + 22)) {
            error = "the Ogg page " + At(at) + " is damaged (its checksum does not match)";
            return false;
        }
        const bool first = at == 0;
        // The first-page flag must be set on the page at byte 0 and on no other, and that page
        // cannot continue a packet from an earlier one.
        if (first != ((page[5] & kFirstPage) != 0) || (first && (page[5] & kContinued))) {
            error = first ? "the Ogg stream does not begin with a first page"
                          : "a second Ogg stream begins " + At(at) + " (only one stream is read)";
            return false;
        }
        // `flags`, `serial` and `sequence` still describe the previous page here; they are
        // replaced only after this page has passed every test.
        if (!first && (flags & kLastPage)) {
            error = "there is data " + At(at) + ", after the end of the Ogg stream";
            return false;
        }
        if (!first && U32(page + 14) != serial) {
            error = "a second Ogg stream begins " + At(at) + " (only one stream is read)";
            return false;
        }
        if (!first && U32(page + 18) != sequence + 1) {
            error = "the Ogg stream is missing pages before the one " + At(at);
            return false;
        }
        // `body` must advance before `s` does, because its step is the length of the segment just
        // added.
        for (size_t s = 0, body = kPageHeader + segments; s < segments; body += page[kPageHeader + s], ++s)
            headers.Add(page + body, page[kPageHeader + s]);
        serial = U32(page + 14);
        sequence = U32(page + 18);
        flags = page[5];
        // Overwritten by each page, so after the loop it holds the last page's value.
        granule = I64(page + 6);
        at += length;
    }
    if (size == 0 || !(flags & kLastPage)) {
        error = "the sound data is cut short (the Ogg stream has no last page; the file ends after " +
                std::to_string(size) + " bytes)";
        return false;
    }
    if (headers.done < 2) {
        error = "the Ogg stream ends before its Vorbis headers do";
        return false;
    }
    if (!CheckComments(headers.packets[1], error)) return false;
    if (granule < 0) {
        error = "the Ogg stream's last page gives no length";
        return false;
    }
    frames = granule;
    return true;
}

// Lets unique_ptr close the decoder on every way out of Decode, the refusals included.
struct Closer {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

} // namespace

// Starts from zero and does not invert the result, unlike the common zip CRC-32, so a general
// crc32 function cannot replace it.
uint32_t PageChecksum(const uint8_t* page, size_t size) {
    const std::array<uint32_t, 256>& table = CrcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i]; // the checksum's own field counts as zero
        crc = (crc << 8) ^ table[((crc >> 24) & 0xffu) ^ byte];
    }
    return crc;
}

bool LooksLikeOgg(const uint8_t* bytes, size_t size) { return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0; }

bool Decode(const uint8_t* bytes, size_t size, Sound& out, std::string& error) {
    out = Sound{};
    if (!LooksLikeOgg(bytes, size)) {
        error = "not an Ogg Vorbis file (no Ogg page at its start)";
        return false;
    }
    int64_t claimed = 0;
    if (!CheckPages(bytes, size, claimed, error)) return false;

    // Every allocation of the decoder comes out of this block: a header that
    // asks for more fails the open instead of taking the memory.
    const std::unique_ptr<char[]> memory = std::make_unique_for_overwrite<char[]>(kDecoderMemory);
    const stb_vorbis_alloc arena{memory.get(), static_cast<int>(kDecoderMemory)};
    int code = 0;
    // Declared after `memory`, so it is destroyed first: the decoder is closed while its arena
    // still exists.
    const std::unique_ptr<stb_vorbis, Closer> vorbis(
        stb_vorbis_open_memory(bytes, static_cast<int>(size), &code, &arena));
    if (!vorbis) {
        error = std::string("not a readable Vorbis stream: ") + DecoderReason(code);
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels != 1 && info.channels != 2) {
        error = "unsupported channel count " + std::to_string(info.channels) + " (mono or stereo are read)";
        return false;
    }
    if (info.sample_rate == 0 || info.sample_rate > 384000) {
        error = "unsupported sample rate " + std::to_string(info.sample_rate);
        return false;
    }
    const int channels = info.channels;
    // Dividing the limit avoids multiplying an unchecked length: stereo may have 2^25 / 2 =
    // 16777216 frames. Past this test, claimed * channels cannot overflow.
    if (claimed > kMaxSamples / channels) {
        error = "the sound is too long (its stream claims " + std::to_string(claimed) + " frames of " +
                std::to_string(channels) + " channel(s); a clip holds at most " + std::to_string(kMaxSamples) +
                " samples)";
        return false;
    }

    // Room for the claimed length, but no more than the file could plausibly
    // hold: a lying length then costs memory only as it really decodes.
    std::vector<float> samples;
    // A 1000-byte file that claims a million stereo frames reserves 64000 floats, not two million.
    // This is no limit, as push_back can still grow the vector.
    samples.reserve(static_cast<size_t>(std::min<int64_t>(claimed * channels, static_cast<int64_t>(size) * 64)));
    int64_t frames = 0;
    for (;;) {
        int got = 0;
        float** output = nullptr;
        const int n = stb_vorbis_get_frame_float(vorbis.get(), &got, &output);
        if (n <= 0) break;
        // Tested before the block is copied, so `samples` never grows past the claimed length.
        if (got != channels || frames + n > claimed) {
            error = "the Vorbis data is damaged (it decodes to more than the " + std::to_string(claimed) +
                    " frames its stream claims)";
            return false;
        }
        // The decoder gives one array per channel; this order weaves them into left, right, left,
        // right. Decoded peaks can overshoot full scale, hence the clamp.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) samples.push_back(std::clamp(output[c][i], -1.0f, 1.0f));
        frames += n;
    }
    // The loop also ends when the decoder gives up early, and a shortfall shows up here.
    if (frames != claimed) {
        error = "the Vorbis data is damaged (it decodes to " + std::to_string(frames) + " frames, not the " +
                std::to_string(claimed) + " its stream claims)";
        return false;
    }
    out.channels = channels;
    out.rate = static_cast<int>(info.sample_rate);
    out.samples = std::move(samples);
    return true;
}

} // namespace Engine::OggVorbis
