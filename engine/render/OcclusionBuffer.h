// What the big surfaces near the eye hide, worked out on the CPU before a
// pass is drawn, so that a room behind a wall is not rasterised at all. A
// software renderer (and a phone's browser without a strong GPU) pays for
// every triangle it rasterises, hidden or not, and a depth test only spares
// it the shading.
//
// The buffer samples the pass's own pixel centres (or shadow-map texels),
// 8 × 8 to a tile: each tile keeps which of its 64 samples the occluders
// cover and a bound on how near they are there. A box counts as hidden only
// when every sample its screen rectangle (grown by a pixel) touches is
// covered by occluders nearer than the box's nearest corner; gaps between
// occluders, the near plane and faces the pass culls are all respected, so
// a wrong answer is "drawn although hidden", never the other way round.
#pragma once

#include "engine/math/Math.h"
#include "engine/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

class Mesh;
struct LifeToken;

class OcclusionBuffer {
public:
    // Starts a pass: its view-projection (a perspective one, depth -1..1)
    // and its size in pixels. Forgets what the last pass added.
    void Begin(const Matrix4& viewProjection, int width, int height);

    // Adds a mesh's triangles under `model` as occluders, those the pass
    // draws: front faces only unless `bothSides`; `frontClockwise` says
    // whether a front face winds clockwise on screen in this pass.
    void AddOccluder(const Mesh& mesh, const Matrix4& model, bool frontClockwise, bool bothSides);

    // Pixels [x0, x1) × [y0, y1) of the pass, from the bottom left.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
    };

    // True when every pixel `bounds` may cover is covered by occluders
    // nearer than any part of it. False for a box that reaches the near
    // plane or the eye's side of it.
    bool Hidden(const Bounds& bounds) const;

    // The pixels where what lies in `bounds` may still show: outside them
    // it is off the box's rectangle or behind nearer occluders, so a draw
    // scissored to them loses nothing the depth test would have kept. Empty
    // when hidden; the whole pass when the box reaches the near plane.
    PixelRect Visible(const Bounds& bounds) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    struct Tile {
        uint64_t mask = 0; // bit y * 8 + x: that sample is covered
        float nearness = 0.0f; // 1 / w that every covered sample's occluder is at least as near as
    };
    // Each triangle's neighbour across each of its edges (-1 for none), by
    // shared vertex indices: an edge between two drawn faces is no
    // silhouette, and a pixel centre on it belongs to one face or the other.
    struct Neighbours {
        std::shared_ptr<LifeToken> life; // the mesh's; another token at the same address is another mesh
        size_t indexCount = 0;
        std::vector<int32_t> across;
    };
    const Neighbours& NeighboursOf(const Mesh& mesh);
    // Visible() for the points `clip` (clip space) span; with `anyOpen`, the
    // whole pass as soon as one sample is known open (enough to say "not hidden").
    PixelRect Visible(const Vector4* clip, int count, bool anyOpen) const;
    bool Hidden(const Vector4* clip, int count) const;
    // `inner[i]`: edge i (from corner i to the next) lies between two drawn faces.
    void AddPolygon(const Vector4* clip, const bool* inner, int count, bool frontClockwise, bool bothSides);

    Matrix4 m_viewProjection{1.0f};
    int m_width = 0, m_height = 0, m_tilesX = 0, m_tilesY = 0;
    std::vector<Tile> m_tiles;
    std::vector<Vector4> m_clip; // kept: no allocation per pass
    std::vector<uint8_t> m_drawn; // per triangle of the occluder being added: the pass draws it
    std::unordered_map<const Mesh*, Neighbours> m_neighbours;
};

} // namespace Engine
