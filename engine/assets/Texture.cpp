/*
 * Decodes a PNG file into four bytes per pixel, or fills a picture with one colour. LoadFile reads
 * the whole file, tests its signature and size, then decodes. The members are written only after
 * decoding succeeds, so a failed load leaves the old picture in place.
 */
#include "engine/assets/Texture.h"

#include "engine/core/Reflect.h"

#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

NODRETH_ASSET(Engine::Texture) { type.Extensions({".png"}); }

namespace Engine {

bool IsPngData(const unsigned char* bytes, size_t size) {
    // The size is tested first, so memcmp never reads past a short or empty buffer.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof signature && std::memcmp(bytes, signature, sizeof signature) == 0;
}

bool IsJpegData(const unsigned char* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

bool Texture::LoadFile(const std::string& absolutePath, std::string& error) {
    std::ifstream in(absolutePath, std::ios::binary);
    if (!in) {
        error = "cannot read the picture file";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!IsPngData(bytes.data(), bytes.size())) {
        error = "cannot read the picture: not a PNG file";
        return false;
    }
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "cannot read the picture: the file is too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot read the picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return false;
    }
    width = w;
    height = h;
    // Widened before multiplying, so large sizes do not overflow int; 2 by 3 pixels copy 24 bytes.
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
