// The HUD's drawing list: filled and textured rectangles and text in screen
// pixels (origin bottom left, y up, like pointers), drawn over the 3D view in
// the order they were added. Anything may add to it during a frame (the UI
// layer does); the windowed renderer draws it and the list empties after
// every frame. Headless runs fill it the same way and nothing is drawn.
#pragma once

#include "engine/math/Math.h"
#include "engine/render/Font.h"
#include "engine/assets/Texture.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

struct ScreenRect {
    float x = 0.0f, y = 0.0f; // bottom-left corner, pixels
    float width = 0.0f, height = 0.0f;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

class Canvas2D {
public:
    struct Vertex {
        Vector2 position; // pixels
        Vector2 uv;       // uv y = 0 is the texture's top row
        Color color;
    };
    // Consecutive triangles that share one texture (nullptr: plain white).
    struct Batch {
        const Texture* texture = nullptr;
        std::shared_ptr<LifeToken> life;          // the texture's: a dead one is skipped
        size_t firstVertex = 0;
        size_t vertexCount = 0;
    };

    void FillRect(const ScreenRect& rect, Color color);
    // Stretches the whole picture over `rect`, tinted.
    void DrawImage(const ScreenRect& rect, const Texture& texture, Color tint = {});
    // Fits the picture inside `rect` keeping its aspect, centred.
    void DrawImageKeepAspect(const ScreenRect& rect, const Texture& texture, Color tint = {});
    // UTF-8 text, one line per '\n', the first baseline at `baselineStart.y`;
    // `baselineStart.x` is the left edge, centre or right edge as aligned.
    void DrawText(std::string_view utf8, Vector2 baselineStart, float pixelHeight, Color color,
                  TextAlign align = TextAlign::Left);
    // Width of the widest line and the height of all lines, in pixels.
    Vector2 MeasureText(std::string_view utf8, float pixelHeight);
    // Text inside a rectangle: words wrap at its width (a word longer than
    // the width stands alone on its line), lines placed by the alignments.
    // Lines that do not fit the height still draw, past the edge.
    void DrawTextInRect(std::string_view utf8, const ScreenRect& rect, float pixelHeight, Color color,
                        TextAlign align = TextAlign::Left, TextVerticalAlign vertical = TextVerticalAlign::Top);
    // The largest whole pixel height from `minPixelHeight` up to `pixelHeight`
    // at which the words, wrapped at `width`, fit `height`; `minPixelHeight`
    // when none does.
    float FitTextHeight(std::string_view utf8, float width, float height, float pixelHeight, float minPixelHeight);
    // The lines DrawTextInRect makes of `utf8` at `width` pixels.
    std::vector<std::string> WrapText(std::string_view utf8, float width, float pixelHeight);

    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<Batch>& Batches() const { return m_batches; }
    bool Empty() const { return m_vertices.empty(); }
    void Clear();

    // The font text is drawn with (DejaVu Sans unless set); text is skipped,
    // with one warning, when no font can be read.
    void SetFont(std::shared_ptr<Font> font) { m_font = std::move(font); }

private:
    void Quad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, const Texture* texture);
    Font* GetFont();

    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    std::shared_ptr<Font> m_font;
    bool m_fontWarned = false;
};

} // namespace Engine
