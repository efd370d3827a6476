/*
 * Turns a PNG file into 8-bit RGBA pixels, checking the bytes before the decoder gets them.
 * LoadFile reads the file, tests the signature, has PictureFits walk the chunks and limit the
 * size, and only then calls stb_image. That order matters, because the decoder picks its format
 * from the bytes and allocates by the size they state. PictureFits also judges JPEG data, which
 * LoadFile turns away earlier.
 */
#include "engine/assets/Texture.h"

#include "engine/core/Reflect.h"
#include "engine/core/FileRead.h"

#include <stb_image.h>

#include <cstring>
#include <limits>

NODRETH_ASSET(Engine::Texture) { type.Extensions({".png"}); }

namespace Engine {

bool IsPngData(const unsigned char* bytes, size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof signature && std::memcmp(bytes, signature, sizeof signature) == 0;
}

bool IsJpegData(const unsigned char* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

namespace {

// PNG numbers are big-endian. Each byte is widened before its shift, so a first byte of 0x80 or
// more does not land in the sign bit of an int.
uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The sides come in as 64-bit values, so a PNG side above 2^31 stays positive and is refused as
// too large. The product is formed only once both sides have passed their own limit.
bool SizeFits(int64_t w, int64_t h, std::string& why) {
    if (w <= 0 || h <= 0 || w > MaxPictureSide || h > MaxPictureSide || w * h > MaxPicturePixels) {
        why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than the game decodes";
        return false;
    }
    return true;
}

} // namespace

bool PictureFits(const unsigned char* bytes, size_t size, std::string& why) {
    if (IsPngData(bytes, size)) {
        // Chunks: length, type, data, CRC; the first is the header with the size.
        size_t at = 8;
        bool first = true;
        while (at < size) {
            // A chunk takes 12 bytes besides its data: length, type and CRC. The loop condition
            // keeps this subtraction from wrapping.
            if (size - at < 12) {
                why = "the PNG ends inside a chunk";
                return false;
            }
            const uint32_t length = Be32(bytes + at);
            // Compared by subtraction, so a huge length cannot overflow a sum. With 100 bytes and
            // at = 8, a chunk may hold at most 80 bytes of data.
            if (length > size - at - 12) {
                why = "a PNG chunk runs past the end of the file";
                return false;
            }
            if (first) {
                if (std::memcmp(bytes + at + 4, "IHDR", 4) != 0 || length < 8) {
                    why = "the PNG does not start with its header";
                    return false;
                }
                // Width and height are the first 8 bytes of the header's data, which the length
                // test above has shown to be there.
                if (!SizeFits(Be32(bytes + at + 8), Be32(bytes + at + 12), why)) return false;
                first = false;
            }
            if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) break;
            at += size_t{length} + 12;
        }
        if (first) {
            why = "the PNG has no header";
            return false;
        }
        return true;
    }
    if (IsJpegData(bytes, size)) {
        int w = 0, h = 0, channels = 0;
        // stb_image takes the length as an int, so a larger size is refused before the cast.
        if (size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
            !stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
            why = "the JPEG has no readable size";
            return false;
        }
        return SizeFits(w, h, why);
    }
    why = "neither PNG nor JPEG";
    return false;
}

bool Texture::LoadFile(const std::string& absolutePath, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (ReadFileOfKind(absolutePath, FileKind::Picture, bytes, why) != FileReadResult::Read) {
        error = "cannot read the picture file" + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    if (!IsPngData(bytes.data(), bytes.size())) {
        error = "cannot read the picture: not a PNG file";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()) || !PictureFits(bytes.data(), bytes.size(), why)) {
        error = "cannot read the picture: " + (why.empty() ? std::string("the file is too large") : why);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // On success there are four bytes per pixel whatever the file holds, as the last argument
    // asked for; channels receives the file's own count and is not used.
    if (!pixels) {
        error = std::string("cannot read the picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return false;
    }
    // The members change only from here on, so a refused file leaves the earlier picture as it
    // was.
    width = w;
    height = h;
    rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

std::shared_ptr<Texture> Texture::Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < t->rgba.size(); i += 4) {
        t->rgba[i] = r;
        t->rgba[i + 1] = g;
        t->rgba[i + 2] = b;
        t->rgba[i + 3] = a;
    }
    return t;
}

} // namespace Engine
