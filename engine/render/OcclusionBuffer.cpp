#include "engine/render/OcclusionBuffer.h"

#include "engine/assets/Mesh.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Engine {

namespace {

constexpr int kTile = 8;
constexpr uint64_t kFull = ~0ull;
// A sample counts as covered only this far inside every edge of a polygon,
// in pixels, so that the GPU's own edge rules and rounding cannot leave it
// open where the buffer says it is closed.
constexpr float kInside = 0.02f;
// An occluder must be nearer than a box by this share of the box's distance.
constexpr float kNearer = 1e-4f;

struct Edge {
    float a, b, c; // a x + b y + c: the distance inside the edge, in pixels
    float At(float x, float y) const { return a * x + b * y + c; }
};

// The samples i (0..7) of a tile's row inside an edge, row + a * i > 0
// with `row` the edge at the row's first sample: a run at one end of the
// row, since the test is monotonic in i. Found from the crossing and
// checked at its ends with the very test each sample would take.
uint64_t RowInside(float row, float a) {
    const auto inside = [row, a](int i) { return row + a * static_cast<float>(i) > 0.0f; };
    if (!(a > 0.0f) && !(a < 0.0f)) return inside(0) ? 0xffull : 0ull;
    float crossing = -row / a;
    if (!(crossing == crossing)) crossing = 0.0f;
    crossing = std::clamp(crossing, -1.0f, 9.0f);
    if (a > 0.0f) { // inside from the first i past the crossing on
        int first = std::clamp(static_cast<int>(std::ceil(crossing)), 0, kTile);
        while (first > 0 && inside(first - 1)) --first;
        while (first < kTile && !inside(first)) ++first;
        return (0xffull << first) & 0xffull;
    }
    int count = std::clamp(static_cast<int>(std::ceil(crossing)), 0, kTile); // inside up to the crossing
    while (count < kTile && inside(count)) ++count;
    while (count > 0 && !inside(count - 1)) --count;
    return (1ull << count) - 1ull;
}

} // namespace

void OcclusionBuffer::Begin(const Matrix4& viewProjection, int width, int height) {
    m_viewProjection = viewProjection;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_tilesX = (m_width + kTile - 1) / kTile;
    m_tilesY = (m_height + kTile - 1) / kTile;
    m_tiles.assign(static_cast<size_t>(m_tilesX) * static_cast<size_t>(m_tilesY), Tile{});
    for (auto it = m_neighbours.begin(); it != m_neighbours.end();) {
        if (it->second.life && !it->second.life->alive) it = m_neighbours.erase(it);
        else ++it;
    }
}

const OcclusionBuffer::Neighbours& OcclusionBuffer::NeighboursOf(const Mesh& mesh) {
    Neighbours& n = m_neighbours[&mesh];
    if (n.life == mesh.Life() && n.indexCount == mesh.indices.size()) return n;
    n.life = mesh.Life();
    n.indexCount = mesh.indices.size();
    const size_t triangles = mesh.indices.size() / 3;
    n.across.assign(triangles * 3, -1);
    std::unordered_map<uint64_t, uint32_t> open; // a directed edge waiting for its reverse -> triangle * 3 + edge
    open.reserve(triangles * 3);
    for (size_t t = 0; t < triangles; ++t) {
        for (size_t k = 0; k < 3; ++k) {
            const uint64_t a = mesh.indices[t * 3 + k], b = mesh.indices[t * 3 + (k + 1) % 3];
            const auto reverse = open.find((b << 32) | a);
            if (reverse != open.end() && n.across[reverse->second] < 0) {
                n.across[t * 3 + k] = static_cast<int32_t>(reverse->second / 3);
                n.across[reverse->second] = static_cast<int32_t>(t);
                open.erase(reverse);
            } else {
                open.emplace((a << 32) | b, static_cast<uint32_t>(t * 3 + k));
            }
        }
    }
    return n;
}

void OcclusionBuffer::AddOccluder(const Mesh& mesh, const Matrix4& model, bool frontClockwise, bool bothSides) {
    if (m_tiles.empty()) return;
    const Matrix4 toClip = m_viewProjection * model;
    m_clip.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) m_clip[i] = toClip * Vector4(mesh.vertices[i], 1.0f);
    const size_t count = m_clip.size();
    const size_t triangles = mesh.indices.size() / 3;
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        if (mesh.indices[i] >= count) return; // a broken mesh hides nothing
    // Which triangles the pass draws. Their facing on screen is the sign of
    // the determinant of their homogeneous (x, y, w); one reaching behind
    // the eye counts as not drawn, which only ever hides less.
    m_drawn.resize(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vector4& a = m_clip[mesh.indices[t * 3]];
        const Vector4& b = m_clip[mesh.indices[t * 3 + 1]];
        const Vector4& c = m_clip[mesh.indices[t * 3 + 2]];
        const float det = glm::determinant(glm::mat3(Vector3(a.x, a.y, a.w), Vector3(b.x, b.y, b.w), Vector3(c.x, c.y, c.w)));
        const bool ahead = a.w > 0.0f && b.w > 0.0f && c.w > 0.0f;
        m_drawn[t] = ahead && det != 0.0f && (bothSides || (det > 0.0f) != frontClockwise);
    }
    const Neighbours& neighbours = NeighboursOf(mesh);
    for (size_t t = 0; t < triangles; ++t) {
        const Vector4 triangle[3] = {m_clip[mesh.indices[t * 3]], m_clip[mesh.indices[t * 3 + 1]], m_clip[mesh.indices[t * 3 + 2]]};
        // One already hidden adds nothing (occluders come nearest first)
        // and would only weaken the nearness its tiles keep.
        if (m_drawn[t] && Hidden(triangle, 3)) continue;
        bool inner[3];
        for (size_t k = 0; k < 3; ++k) {
            const int32_t other = neighbours.across[t * 3 + k];
            inner[k] = other >= 0 && m_drawn[static_cast<size_t>(other)] && m_drawn[t];
        }
        AddPolygon(triangle, inner, 3, frontClockwise, bothSides);
    }
}

void OcclusionBuffer::AddPolygon(const Vector4* in, const bool* innerIn, int count, bool frontClockwise, bool bothSides) {
    // What lies before the near plane is not drawn, so it hides nothing. The
    // edge along the near plane is a silhouette; the others keep their kind.
    Vector4 clipped[4];
    bool inner[4];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vector4& a = in[i];
        const Vector4& b = in[(i + 1) % count];
        const float da = a.z + a.w, db = b.z + b.w;
        if (da >= 0.0f) {
            inner[n] = innerIn[i];
            clipped[n++] = a;
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            inner[n] = da < 0.0f && innerIn[i];
            clipped[n++] = a + (b - a) * (da / (da - db));
        }
    }
    if (n < 3) return;
    float x[4], y[4], q[4];
    for (int i = 0; i < n; ++i) {
        if (!(clipped[i].w > 1e-6f)) return;
        q[i] = 1.0f / clipped[i].w;
        x[i] = (clipped[i].x * q[i] * 0.5f + 0.5f) * static_cast<float>(m_width);
        y[i] = (clipped[i].y * q[i] * 0.5f + 0.5f) * static_cast<float>(m_height);
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return;
    }
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += x[i] * y[j] - x[j] * y[i];
    }
    area *= 0.5f;
    if (std::abs(area) < 1e-3f) return;
    // Window coordinates have y up, as GL's facing rule reads them.
    const bool counterClockwise = area > 0.0f;
    if (counterClockwise == frontClockwise && !bothSides) return; // a face the pass culls hides nothing
    if (!counterClockwise) {
        std::reverse(x, x + n);
        std::reverse(y, y + n);
        std::reverse(q, q + n);
        // Edge k now runs backwards along what was edge n - 2 - k.
        bool turned[4];
        for (int k = 0; k < n; ++k) turned[k] = inner[(n - 2 - k + n) % n];
        std::copy(turned, turned + n, inner);
    }
    // A sample counts as inside a silhouette edge only clearly inside it;
    // an edge shared with another drawn face is let out a little instead,
    // so that a pixel centre on it is never left open by both faces.
    Edge edges[4];
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const float ex = x[j] - x[i], ey = y[j] - y[i];
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length < 1e-6f) return;
        const float margin = inner[i] ? -kInside : kInside;
        edges[i] = {-ey / length, ex / length, (ey * x[i] - ex * y[i]) / length - margin};
    }
    // Nearness (1 / w) is affine across the polygon on screen: its plane,
    // from the widest corner triangle.
    int best = 1;
    float bestArea = 0.0f;
    for (int k = 1; k + 1 < n; ++k) {
        const float a = std::abs((x[k] - x[0]) * (y[k + 1] - y[0]) - (x[k + 1] - x[0]) * (y[k] - y[0]));
        if (a > bestArea) {
            bestArea = a;
            best = k;
        }
    }
    const float x1 = x[best] - x[0], y1 = y[best] - y[0], q1 = q[best] - q[0];
    const float x2 = x[best + 1] - x[0], y2 = y[best + 1] - y[0], q2 = q[best + 1] - q[0];
    const float det = x1 * y2 - x2 * y1;
    if (std::abs(det) < 1e-6f) return;
    const float planeA = (q1 * y2 - q2 * y1) / det, planeB = (x1 * q2 - x2 * q1) / det;
    const float planeC = q[0] - planeA * x[0] - planeB * y[0];
    float farthest = q[0], minX = x[0], maxX = x[0], minY = y[0], maxY = y[0];
    for (int i = 1; i < n; ++i) {
        farthest = std::min(farthest, q[i]);
        minX = std::min(minX, x[i]);
        maxX = std::max(maxX, x[i]);
        minY = std::min(minY, y[i]);
        maxY = std::max(maxY, y[i]);
    }
    // Samples sit at pixel centres, i + 0.5.
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const int s0 = static_cast<int>(std::ceil(std::clamp(minX, 0.0f, w) - 0.5f));
    const int s1 = static_cast<int>(std::floor(std::clamp(maxX, 0.0f, w) - 0.5f));
    const int r0 = static_cast<int>(std::ceil(std::clamp(minY, 0.0f, h) - 0.5f));
    const int r1 = static_cast<int>(std::floor(std::clamp(maxY, 0.0f, h) - 0.5f));
    if (s0 > s1 || r0 > r1) return;
    const int tx0 = std::max(s0, 0) / kTile, tx1 = std::min(s1, m_width - 1) / kTile;
    for (int ty = std::max(r0, 0) / kTile; ty <= std::min(r1, m_height - 1) / kTile; ++ty) {
        const float bottom = static_cast<float>(ty * kTile) + 0.5f, top = bottom + static_cast<float>(kTile - 1);
        // The run of tiles in this row wholly inside every edge: they need
        // no sample tests. An edge's least over a tile is at one of its corners.
        int full0 = tx0, full1 = tx1;
        for (int e = 0; e < n && full0 <= full1; ++e) {
            const Edge& edge = edges[e];
            const float rest = std::min(edge.b * bottom, edge.b * top) + edge.c;
            if (std::abs(edge.a) < 1e-6f) {
                if (!(rest > kInside)) full1 = full0 - 1;
                continue;
            }
            // Left sample x of tile tx is tx * 8 + 0.5, its right one 7 more.
            const float bound = (kInside - rest) / edge.a;
            if (!std::isfinite(bound)) {
                full1 = full0 - 1;
                continue;
            }
            if (edge.a > 0.0f) full0 = std::max(full0, static_cast<int>(std::floor(std::clamp((bound - 0.5f) / kTile, -1.0f, 1e6f))) + 1);
            else full1 = std::min(full1, static_cast<int>(std::ceil(std::clamp((bound - 7.5f) / kTile, -1e6f, 1e6f))) - 1);
        }
        for (int tx = tx0; tx <= tx1; ++tx) {
            const float left = static_cast<float>(tx * kTile) + 0.5f, right = left + static_cast<float>(kTile - 1);
            uint64_t mask = kFull;
            if (tx < full0 || tx > full1) {
                bool outside = false;
                int partial[4];
                int partials = 0;
                for (int e = 0; e < n; ++e) {
                    const Edge& edge = edges[e];
                    const float c00 = edge.At(left, bottom), c10 = edge.At(right, bottom);
                    const float c01 = edge.At(left, top), c11 = edge.At(right, top);
                    const float lo = std::min(std::min(c00, c10), std::min(c01, c11));
                    const float hi = std::max(std::max(c00, c10), std::max(c01, c11));
                    if (hi <= 0.0f) {
                        outside = true;
                        break;
                    }
                    if (lo <= 0.0f) partial[partials++] = e;
                }
                if (outside) continue;
                for (int p = 0; p < partials; ++p) {
                    const Edge& edge = edges[partial[p]];
                    uint64_t inside = 0;
                    for (int j = 0; j < kTile; ++j)
                        inside |= RowInside(edge.At(left, bottom + static_cast<float>(j)), edge.a) << (j * kTile);
                    mask &= inside;
                }
                if (mask == 0) continue;
            }
            // The nearness over the tile's covered samples is at least the
            // plane's least over the tile and the polygon's least.
            const float planeLeast = planeA * (planeA < 0.0f ? right : left) + planeB * (planeB < 0.0f ? top : bottom) + planeC;
            const float least = std::max(farthest, planeLeast);
            Tile& tile = m_tiles[static_cast<size_t>(ty) * static_cast<size_t>(m_tilesX) + static_cast<size_t>(tx)];
            if (mask == kFull) {
                if (tile.mask == kFull) tile.nearness = std::max(tile.nearness, least);
                else tile = {kFull, least};
            } else if (tile.mask != kFull) {
                tile.nearness = tile.mask ? std::min(tile.nearness, least) : least;
                tile.mask |= mask;
            }
        }
    }
}

bool OcclusionBuffer::Hidden(const Bounds& bounds) const { return Visible(bounds).Empty(); }

OcclusionBuffer::PixelRect OcclusionBuffer::Visible(const Bounds& bounds) const {
    Vector4 corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] = m_viewProjection * Vector4((c & 1) ? bounds.max.x : bounds.min.x, (c & 2) ? bounds.max.y : bounds.min.y,
                                                (c & 4) ? bounds.max.z : bounds.min.z, 1.0f);
    return Visible(corners, 8, false);
}

bool OcclusionBuffer::Hidden(const Vector4* clip, int count) const { return Visible(clip, count, true).Empty(); }

OcclusionBuffer::PixelRect OcclusionBuffer::Visible(const Vector4* clip, int count, bool anyOpen) const {
    const PixelRect whole{0, 0, std::max(m_width, 1), std::max(m_height, 1)}; // never empty: empty means hidden
    if (m_tiles.empty()) return whole;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, nearest = 0.0f;
    for (int c = 0; c < count; ++c) {
        const Vector4& p = clip[c];
        if (!(p.z + p.w >= 0.0f) || !(p.w > 1e-6f)) return whole; // reaches the near plane
        const float q = 1.0f / p.w;
        const float sx = (p.x * q * 0.5f + 0.5f) * static_cast<float>(m_width);
        const float sy = (p.y * q * 0.5f + 0.5f) * static_cast<float>(m_height);
        if (!std::isfinite(sx) || !std::isfinite(sy)) return whole;
        if (c == 0) {
            minX = maxX = sx;
            minY = maxY = sy;
            nearest = q;
        } else {
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
            nearest = std::max(nearest, q);
        }
    }
    // Every sample within a pixel of the rectangle.
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const int s0 = std::max(0, static_cast<int>(std::ceil(std::clamp(minX, -2.0f, w + 2.0f) - 1.5f)));
    const int s1 = std::min(m_width - 1, static_cast<int>(std::floor(std::clamp(maxX, -2.0f, w + 2.0f) + 0.5f)));
    const int r0 = std::max(0, static_cast<int>(std::ceil(std::clamp(minY, -2.0f, h + 2.0f) - 1.5f)));
    const int r1 = std::min(m_height - 1, static_cast<int>(std::floor(std::clamp(maxY, -2.0f, h + 2.0f) + 0.5f)));
    // Off the pass's pixels: the frustum test's to judge, not this buffer's.
    if (s0 > s1 || r0 > r1) return whole;
    const float need = nearest * (1.0f + kNearer);
    PixelRect seen{m_width, m_height, 0, 0};
    for (int ty = r0 / kTile; ty <= r1 / kTile; ++ty) {
        const int j0 = std::max(r0, ty * kTile) - ty * kTile, j1 = std::min(r1, ty * kTile + kTile - 1) - ty * kTile;
        for (int tx = s0 / kTile; tx <= s1 / kTile; ++tx) {
            const Tile& tile = m_tiles[static_cast<size_t>(ty) * static_cast<size_t>(m_tilesX) + static_cast<size_t>(tx)];
            const int i0 = std::max(s0, tx * kTile) - tx * kTile, i1 = std::min(s1, tx * kTile + kTile - 1) - tx * kTile;
            const uint64_t row = ((1ull << (i1 - i0 + 1)) - 1ull) << i0;
            uint64_t wanted = 0;
            for (int j = j0; j <= j1; ++j) wanted |= row << (j * kTile);
            // Where the occluders here may lie behind the box, none of its samples is known hidden.
            const uint64_t open = tile.nearness > need ? wanted & ~tile.mask : wanted;
            if (!open) continue;
            if (anyOpen) return whole;
            uint64_t columns = 0;
            for (uint64_t bits = open; bits; bits >>= kTile) columns |= bits & 0xffu;
            const int x0 = tx * kTile + std::countr_zero(columns), x1 = tx * kTile + (63 - std::countl_zero(columns)) + 1;
            const int y0 = ty * kTile + std::countr_zero(open) / kTile, y1 = ty * kTile + (63 - std::countl_zero(open)) / kTile + 1;
            seen = {std::min(seen.x0, x0), std::min(seen.y0, y0), std::max(seen.x1, x1), std::max(seen.y1, y1)};
        }
    }
    return seen.Empty() ? PixelRect{} : seen;
}

} // namespace Engine
