#include "engine/assets/Texture.h"

#include "engine/core/Reflect.h"

#include <stb_image.h>

NODRETH_ASSET(Engine::Texture) { type.Extensions({".png"}); }

namespace Engine {

bool Texture::LoadFile(const std::string& absolutePath, std::string& error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(absolutePath.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot read the picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return false;
    }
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
