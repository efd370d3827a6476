/*
 * Reads a TrueType file once, keeps its bytes, and packs glyph atlases from them on demand with
 * stb_truetype. Layout() and Atlas() both go through BakedFor(), so the same pixel height gives
 * quads and the texture their uvs belong to. Text reaches Layout() as code points, which
 * DecodeUtf8() makes from UTF-8. A baked size is kept as long as the font, so references to its
 * atlas stay valid that long.
 */
#include "engine/render/Font.h"

#include "engine/core/FileRead.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A run of `count` consecutive code points from `first`: {0x20, 0x5F} covers 0x20 to 0x7E.
struct Range {
    char32_t first;
    int count;
};
// Latin-1 without the C1 controls; then ‐ – — ‘ ’ ‚ “ ” „ † ‡ • … and €.
constexpr Range kRanges[] = {{0x20, 0x5F}, {0xA0, 0x60}, {0x2010, 0x17}, {0x20AC, 1}};

} // namespace

// The lead byte gives the length and top bits, and each following byte adds six more: C3 A9 gives
// 3, then 3 << 6 | 0x29 = 0xE9, é. After a fault only one byte is skipped, so a cut-off E2 80
// yields two U+FFFD and a good character after a bad byte is still read.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text; this stops the loop below from
        // reading past the end.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            else code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are malformed too.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for instance, decodes to 0, which is under the two-byte minimum of 0x80.
        if (ok && (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// One size's atlas, with a glyph table per entry of kRanges in the same order; Layout() indexes
// both by the same number.
struct Font::Baked {
    int pixelHeight = 0;
    Texture atlas;
    std::vector<stbtt_packedchar> chars[std::size(kRanges)];
};

std::shared_ptr<Font> Font::Default(std::string* error) {
    static std::shared_ptr<Font> font;
    static std::string failure;
    // The outcome is kept either way: a failure is not tried again, and later callers get the same
    // message.
    if (!font && failure.empty()) {
        font = Load(kDefaultFontPath, failure);
        // An empty `failure` means "not tried yet", so a failed load must leave some text in it.
        if (!font && failure.empty()) failure = "unknown error";
    }
    if (!font && error) *error = failure;
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    auto font = std::make_shared<Font>();
    std::string why;
    if (ReadFileOfKind(path, FileKind::Font, font->m_file, why) != FileReadResult::Read) {
        error = "cannot open the font '" + path + "'" + (why.empty() ? std::string() : ": " + why);
        return nullptr;
    }
    stbtt_fontinfo info;
    if (font->m_file.empty() || !stbtt_InitFont(&info, font->m_file.data(), stbtt_GetFontOffsetForIndex(font->m_file.data(), 0))) {
        error = "'" + path + "' is not a TrueType font";
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Descent is negative, so this is the full height from lowest to highest. stb scales a font to
    // a pixel height by the same span, which makes these fractions match the baked glyphs.
    const float span = static_cast<float>(ascent - descent);
    if (span > 0.0f) {
        font->m_ascent = static_cast<float>(ascent) / span;
        font->m_descent = static_cast<float>(descent) / span;
        font->m_lineGap = static_cast<float>(gap) / span;
    }
    return font;
}

float Font::LineHeight(float pixelHeight) const { return pixelHeight * (m_ascent - m_descent + m_lineGap); }

float Font::Ascent(float pixelHeight) const { return pixelHeight * m_ascent; }

Font::Baked& Font::BakedFor(float pixelHeight) {
    // Sizes are baked at whole pixels; HUD text comes in a handful of sizes.
    const int size = std::clamp(static_cast<int>(std::lround(pixelHeight)), 4, 256);
    auto found = m_sizes.find(size);
    if (found != m_sizes.end()) return *found->second;

    auto baked = std::make_shared<Baked>();
    baked->pixelHeight = size;
    int side = 256;
    // Tries 256, 512 and so on up to 4096 until all glyphs fit. If none does, the atlas keeps
    // width 0 and is still cached, so Layout() returns empty lines without packing again.
    while (side <= 4096) {
        std::vector<unsigned char> coverage(static_cast<size_t>(side) * static_cast<size_t>(side));
        stbtt_pack_context pack;
        // One pixel of padding between glyphs keeps linear filtering from picking up a neighbour.
        if (!stbtt_PackBegin(&pack, coverage.data(), side, side, 0, 1, nullptr)) break;
        stbtt_pack_range ranges[std::size(kRanges)];
        for (size_t r = 0; r < std::size(kRanges); ++r) {
            baked->chars[r].assign(static_cast<size_t>(kRanges[r].count), stbtt_packedchar{});
            ranges[r] = stbtt_pack_range{};
            ranges[r].font_size = static_cast<float>(size);
            ranges[r].first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
            ranges[r].num_chars = kRanges[r].count;
            ranges[r].chardata_for_range = baked->chars[r].data();
        }
        const int packed = stbtt_PackFontRanges(&pack, m_file.data(), 0, ranges, static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pack);
        if (packed) {
            baked->atlas.width = side;
            baked->atlas.height = side;
            baked->atlas.rgba.resize(coverage.size() * 4);
            for (size_t i = 0; i < coverage.size(); ++i) {
                baked->atlas.rgba[i * 4 + 0] = 255;
                baked->atlas.rgba[i * 4 + 1] = 255;
                baked->atlas.rgba[i * 4 + 2] = 255;
                baked->atlas.rgba[i * 4 + 3] = coverage[i];
            }
            break;
        }
        side *= 2;
    }
    return *m_sizes.emplace(size, std::move(baked)).first->second;
}

const Texture& Font::Atlas(float pixelHeight) { return BakedFor(pixelHeight).atlas; }

Font::Line Font::Layout(std::u32string_view text, float pixelHeight) {
    Baked& baked = BakedFor(pixelHeight);
    Line line;
    // No atlas was packed for this size, so there are no glyph tables to read.
    if (baked.atlas.width == 0) return line;
    // Asked for 300, the atlas is clamped to 256 and the quads grow by 300 / 256.
    const float scale = pixelHeight / static_cast<float>(baked.pixelHeight);
    float x = 0.0f, y = 0.0f; // stb's pen, y down, in baked pixels
    for (char32_t code : text) {
        int rangeIndex = -1, index = 0;
        // '?' lies in the first range, so the second attempt succeeds and rangeIndex is valid
        // below.
        for (char32_t attempt : {code, U'?'}) {
            for (size_t r = 0; r < std::size(kRanges); ++r)
                if (attempt >= kRanges[r].first && attempt < kRanges[r].first + static_cast<char32_t>(kRanges[r].count)) {
                    rangeIndex = static_cast<int>(r);
                    index = static_cast<int>(attempt - kRanges[r].first);
                }
            if (rangeIndex >= 0) break;
        }
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(baked.chars[rangeIndex].data(), baked.atlas.width, baked.atlas.height, index, &x, &y, &q, 0);
        // Glyphs without area, such as the space, only move the pen.
        if (q.x1 > q.x0 && q.y1 > q.y0) {
            // stb counts y downwards: its bottom edge y1 becomes the lower corner once negated,
            // while the uvs keep their order with t0 at the top.
            line.quads.push_back({{q.x0 * scale, -q.y1 * scale}, {q.x1 * scale, -q.y0 * scale}, {q.s0, q.t0}, {q.s1, q.t1}});
        }
    }
    line.width = x * scale;
    return line;
}

} // namespace Engine
