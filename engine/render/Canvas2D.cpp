/*
 * Collects rectangles, pictures and text as one flat list of coloured triangles, cut into batches
 * by texture. Every drawing call ends in Quad, which appends to the list; text gets there through
 * the font's layout and atlas. Wrapping, measuring and fitting share the same line layout as
 * drawing, so a measured size matches what is drawn. The font is fetched on first need and
 * survives Clear.
 */
#include "engine/render/Canvas2D.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Canvas2D::Clear() {
    m_vertices.clear();
    m_batches.clear();
}

void Canvas2D::Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, const Texture* texture) {
    // Only the last batch can be extended. Joining an earlier one with the same texture would save
    // a batch but change what covers what. The start index is taken before the vertices are added.
    if (m_batches.empty() || m_batches.back().texture != texture) {
        Batch batch;
        batch.texture = texture;
        if (texture) batch.life = texture->Life();
        batch.firstVertex = m_vertices.size();
        m_batches.push_back(std::move(batch));
    }
    // uv y runs down the picture while screen y runs up: the top edge takes uvMin.y.
    const Vertex a{{min.x, min.y}, {uvMin.x, uvMax.y}, color};
    const Vertex b{{max.x, min.y}, {uvMax.x, uvMax.y}, color};
    const Vertex c{{max.x, max.y}, {uvMax.x, uvMin.y}, color};
    const Vertex d{{min.x, max.y}, {uvMin.x, uvMin.y}, color};
    // Two triangles that share the diagonal a-c, both counterclockwise with y up.
    m_vertices.insert(m_vertices.end(), {a, b, c, a, c, d});
    m_batches.back().vertexCount += 6;
}

void Canvas2D::FillRect(const ScreenRect& r, Color color) {
    Quad({r.x, r.y}, {r.x + r.width, r.y + r.height}, {0, 0}, {1, 1}, color, nullptr);
}

void Canvas2D::DrawImage(const ScreenRect& r, const Texture& texture, Color tint) {
    Quad({r.x, r.y}, {r.x + r.width, r.y + r.height}, {0, 0}, {1, 1}, tint, &texture);
}

void Canvas2D::DrawImageKeepAspect(const ScreenRect& r, const Texture& texture, Color tint) {
    const float aspect = texture.Aspect();
    float w = r.width, h = r.height;
    // A square picture in a 200 x 100 rectangle is limited by height: w becomes 100 and the left
    // margin 50. With aspect 4 the width limits it: h becomes 50, with 25 above and below.
    if (h > 0.0f && w / h > aspect) w = h * aspect;
    else if (aspect > 0.0f) h = w / aspect;
    DrawImage({r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h}, texture, tint);
}

// May return null, so callers check it. The default font is asked for again on each call while
// none is held, but the warning is logged once per canvas.
Font* Canvas2D::GetFont() {
    if (!m_font) {
        std::string error;
        m_font = Font::Default(&error);
        if (!m_font && !m_fontWarned) {
            m_fontWarned = true;
            Log::Warning("HUD text is not drawn: " + error);
        }
    }
    return m_font.get();
}

void Canvas2D::DrawText(std::string_view utf8, Vector2 start, float pixelHeight, Color color, TextAlign align) {
    Font* font = GetFont();
    if (!font || pixelHeight <= 0.0f) return;
    const std::u32string text = DecodeUtf8(utf8);
    // The atlas lives in the font's cache, and this canvas holds the font.
    const Texture& atlas = font->Atlas(pixelHeight);
    float baseline = start.y;
    size_t lineStart = 0;
    // The test is <= so that empty text, or text ending in a newline, still yields a last empty
    // line. Stepping past the end then stops the loop. MeasureText and WrapText count lines in the
    // same way.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(U'\n', lineStart);
        if (lineEnd == std::u32string::npos) lineEnd = text.size();
        // The layout must use the same pixel height as the atlas above, because the quads' uv
        // coordinates belong to that baked size.
        const Font::Line line = font->Layout(std::u32string_view(text).substr(lineStart, lineEnd - lineStart), pixelHeight);
        float x = start.x;
        if (align == TextAlign::Center) x -= line.width * 0.5f;
        else if (align == TextAlign::Right) x -= line.width;
        for (const Font::Quad& q : line.quads)
            Quad({x + q.min.x, baseline + q.min.y}, {x + q.max.x, baseline + q.max.y}, q.uvMin, q.uvMax, color, &atlas);
        baseline -= font->LineHeight(pixelHeight);
        lineStart = lineEnd + 1;
    }
}

Vector2 Canvas2D::MeasureText(std::string_view utf8, float pixelHeight) {
    Font* font = GetFont();
    if (!font || pixelHeight <= 0.0f) return {0.0f, 0.0f};
    const std::u32string text = DecodeUtf8(utf8);
    float widest = 0.0f;
    int lines = 0;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(U'\n', lineStart);
        if (lineEnd == std::u32string::npos) lineEnd = text.size();
        widest = std::max(widest, font->Layout(std::u32string_view(text).substr(lineStart, lineEnd - lineStart), pixelHeight).width);
        ++lines;
        lineStart = lineEnd + 1;
    }
    return {widest, font->LineHeight(pixelHeight) * static_cast<float>(lines)};
}

// Splits on bytes without decoding, which works because a space or newline byte never occurs
// inside a longer UTF-8 sequence. Leading spaces of a paragraph are dropped, while doubled spaces
// between words are kept. Without a font every width measures 0, so only newlines break lines.
std::vector<std::string> Canvas2D::WrapText(std::string_view utf8, float width, float pixelHeight) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        const std::string_view paragraph = utf8.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string_view::npos) space = paragraph.size();
            const std::string_view word = paragraph.substr(at, space - at);
            std::string attempt = line.empty() ? std::string(word) : line + " " + std::string(word);
            // The whole candidate line is measured, spaces included, and an exact fit stays. The
            // check for an empty line lets an overlong word through instead of pushing an empty
            // line before it.
            if (!line.empty() && MeasureText(attempt, pixelHeight).x > width) {
                lines.push_back(std::move(line));
                line = std::string(word);
            } else {
                line = std::move(attempt);
            }
            at = space + 1;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

float Canvas2D::FitTextHeight(std::string_view utf8, float width, float height, float pixelHeight, float minPixelHeight) {
    Font* font = GetFont();
    if (!font || pixelHeight <= minPixelHeight) return pixelHeight;
    // Wrapping is redone for each size tried, since the number of lines depends on it.
    auto fits = [&](float size) {
        return font->LineHeight(size) * static_cast<float>(WrapText(utf8, width, size).size()) <= height;
    };
    if (fits(pixelHeight)) return pixelHeight;
    // Taller words never wrap into fewer lines, so the sizes that fit run
    // from the smallest up to some bound: halve the whole sizes between.
    int low = static_cast<int>(std::ceil(minPixelHeight)), high = static_cast<int>(std::floor(pixelHeight));
    if (low >= high || !fits(static_cast<float>(low))) return minPixelHeight;
    // low is a size known to fit throughout. From 10 to 40 with 23 the largest that fits, the
    // middles are 25, 17, 21, 23 and 24, and the loop ends with low = 23.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fits(static_cast<float>(mid)) ? low : high) = mid;
    }
    return static_cast<float>(low);
}

void Canvas2D::DrawTextInRect(std::string_view utf8, const ScreenRect& rect, float pixelHeight, Color color,
                              TextAlign align, TextVerticalAlign vertical) {
    Font* font = GetFont();
    if (!font || pixelHeight <= 0.0f) return;
    const std::vector<std::string> lines = WrapText(utf8, rect.width, pixelHeight);
    const float lineHeight = font->LineHeight(pixelHeight);
    const float total = lineHeight * static_cast<float>(lines.size());
    const float top = rect.y + rect.height;
    float blockTop = top;
    // With a height of 100 and 40 of text, the block starts 30 below the top. Text taller than the
    // rectangle makes the offset negative and sticks out equally at both ends.
    if (vertical == TextVerticalAlign::Middle) blockTop = top - (rect.height - total) * 0.5f;
    else if (vertical == TextVerticalAlign::Bottom) blockTop = rect.y + total;
    // DrawText reads x as the left edge, centre or right edge according to align, so the anchor
    // has to follow the same choice.
    const float x = align == TextAlign::Left ? rect.x : align == TextAlign::Center ? rect.x + rect.width * 0.5f : rect.x + rect.width;
    // Text is placed by its baseline, so the first one lies an ascent below the top of the block.
    float baseline = blockTop - font->Ascent(pixelHeight);
    for (const std::string& line : lines) {
        DrawText(line, {x, baseline}, pixelHeight, color, align);
        baseline -= lineHeight;
    }
}

} // namespace Engine
