// A picture asset read from a PNG file (UI sprites, material textures).
// Decoded to 8-bit RGBA rows, top row first.
#pragma once

#include "engine/core/Asset.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

// The picture decoder takes any format it knows from the bytes alone, and
// some of its rarer decoders read past their own buffers on a bad file: a
// picture's bytes are checked to be what its asset says before they reach it.
bool IsPngData(const unsigned char* bytes, size_t size);
bool IsJpegData(const unsigned char* bytes, size_t size);

class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Colours (albedo, UI) are sRGB and drawn as such; a normal map holds
    // directions and is read as it is.
    bool linear = false;

    bool LoadFile(const std::string& absolutePath, std::string& error) override;
    // A texture made in code (tests, generated sprites).
    static std::shared_ptr<Texture> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    float Aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

} // namespace Engine
