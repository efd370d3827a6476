// A TrueType font baked into glyph atlases, one per pixel size, for the HUD.
// Covers Latin-1 (English and Spanish: á é í ó ú ü ñ ¿ ¡), typographic quotes,
// dashes, the ellipsis and the euro sign; anything else draws as '?'.
#pragma once

#include "engine/math/Math.h"
#include "engine/assets/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);

class Font {
public:
    // One placed glyph, in pixels relative to the pen (y up), with its atlas uvs.
    struct Quad {
        Vector2 min, max;       // screen offset from the baseline start
        Vector2 uvMin, uvMax;   // uv y = 0 is the atlas's top row
    };
    struct Line {
        std::vector<Quad> quads;
        float width = 0.0f;
    };

    // The game's font (DejaVu Sans from the system); nullptr with `error` set
    // when the file is missing or unreadable.
    static std::shared_ptr<Font> Default(std::string* error = nullptr);
    static std::shared_ptr<Font> Load(const std::string& path, std::string& error);

    // Lays out one line (no wrapping; '\n' is not special here).
    Line Layout(std::u32string_view text, float pixelHeight);
    float LineHeight(float pixelHeight) const;
    float Ascent(float pixelHeight) const;
    // The atlas of the size Layout used for `pixelHeight` (white, coverage in alpha).
    const Texture& Atlas(float pixelHeight);

private:
    struct Baked;
    Baked& BakedFor(float pixelHeight);

    std::vector<unsigned char> m_file;
    float m_ascent = 0.8f, m_descent = -0.2f, m_lineGap = 0.0f; // in units of the pixel height
    std::map<int, std::shared_ptr<Baked>> m_sizes;
};

} // namespace Engine
