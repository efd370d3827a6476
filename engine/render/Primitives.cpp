/*
 * Generates the five built-in shapes and computes smooth normals for indexed meshes. PrimitiveMesh
 * runs the generators on its first call, then hands out references to the same meshes. Flat faces
 * go through AddQuad, curved surfaces through AddGridTriangles, and MakeCylinder fans its own
 * caps. They share one winding rule: for a triangle a, b, c, cross(b - a, c - a) points out of the
 * shape, the direction ComputeNormals also takes.
 */
#include "engine/render/Primitives.h"
#include "engine/core/Reflect.h"

#include "engine/core/TypeRegistry.h"

#include <array>
#include <cmath>

namespace Engine {

// These numbers must stay equal to the enum's order in the header; the variable exists only so
// that the registration runs.
[[maybe_unused]] static const bool kShapeNamesRegistered = RegisterEnum<PrimitiveShape>(
    "PrimitiveShape", {{"Box", 0}, {"Plane", 1}, {"Cylinder", 2}, {"Sphere", 3}, {"Capsule", 4}});

namespace {

// `right` and `up` are half extents: lengths of 0.5 make a 1 x 1 face. They must not be parallel
// or zero, or the cross product has no direction to normalise.
void AddQuad(Mesh& m, Vector3 center, Vector3 right, Vector3 up) {
    const Vector3 normal = glm::normalize(glm::cross(up, right)); // left-handed: up x right faces out
    // Taken before the corners are pushed, so a box's second face starts at 4 and gets indices 4,
    // 6, 5, 4, 7, 6.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const Vector3 corners[4] = {center - right - up, center + right - up, center + right + up, center - right + up};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    // Corners 0, 2, 1 give a cross product along up x right, the same way as `normal`; change one
    // and the other must follow.
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
}

// Faces share no corners, since each needs its own normal: 24 vertices, 36 indices. The facing
// comes from `right` and `up` alone, so a centre's sign must be changed together with theirs.
void MakeBox(Mesh& m) {
    const float h = 0.5f;
    AddQuad(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0});   // back (faces -z)
    AddQuad(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0});   // front (+z)
    AddQuad(m, {h, 0, 0}, {0, 0, h}, {0, h, 0});    // right (+x)
    AddQuad(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0});  // left (-x)
    AddQuad(m, {0, h, 0}, {h, 0, 0}, {0, 0, h});    // top (+y)
    AddQuad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h});  // bottom (-y)
}

// A plane is a single sheet: seen from below (a ceiling, a sign) it must not vanish.
void MakePlane(Mesh& m) {
    AddQuad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f});
    m.twoSided = true;
}

// Expects rings + 1 rows of segments + 1 vertices from `base` on. With 24 segments and base 0, r =
// 1, s = 0 gives a = 25, b = 50: triangles 25, 50, 26 and 26, 50, 51. They face outward only if
// rows climb in y and the angle turns from +x to +z.
void AddGridTriangles(Mesh& m, uint32_t base, int rings, int segments) {
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + static_cast<uint32_t>(r * (segments + 1) + s);
            const uint32_t b = a + static_cast<uint32_t>(segments + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
}

// A sphere of `radius` split at the equator and pulled apart by `stretch`
// (0 for a sphere, the straight part's length for a capsule).
void MakeRoundShape(Mesh& out, float radius, float stretch) {
    Mesh m;
    const int rings = 16, segments = 24;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float phi = v * Math::Pi;
        // Negated so that ring 0 is the bottom pole and rows climb, as the grid's winding needs.
        const float y = -std::cos(phi);
        const float ringRadius = std::sin(phi);
        const float offset = (r < rings / 2 ? -0.5f : r > rings / 2 ? 0.5f : 0.0f) * stretch;
        // The last column repeats the first one's place with u = 1; without it the closing strip
        // would run the texture backwards from 23/24 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float theta = u * 2.0f * Math::Pi;
            const Vector3 n(ringRadius * std::cos(theta), y, ringRadius * std::sin(theta));
            m.vertices.push_back(n * radius + Vector3(0, offset, 0));
            m.normals.push_back(n);
            m.uvs.emplace_back(u, v);
        }
    }
    AddGridTriangles(m, 0, rings, segments);
    if (stretch > 0.0f) {
        // The equator ring sits at offset 0; move it into the straight part's
        // two ends by duplicating it.
        const int mid = rings / 2;
        for (int r = 0; r <= rings; ++r) {
            const int copies = r == mid ? 2 : 1;
            for (int c = 0; c < copies; ++c)
                for (int s = 0; s <= segments; ++s) {
                    const size_t i = static_cast<size_t>(r * (segments + 1) + s);
                    Vector3 p = m.vertices[i];
                    if (r == mid) p.y = (c == 0 ? -0.5f : 0.5f) * stretch;
                    out.vertices.push_back(p);
                    out.normals.push_back(m.normals[i]);
                    out.uvs.push_back(m.uvs[i]);
                }
        }
        // One strip more than the sphere, because the doubled equator makes 18 rows. Indices start
        // at 0, so `out` must arrive empty.
        AddGridTriangles(out, 0, rings + 1, segments);
        return;
    }
    out.vertices = std::move(m.vertices);
    out.normals = std::move(m.normals);
    out.uvs = std::move(m.uvs);
    out.indices = std::move(m.indices);
}

void MakeCylinder(Mesh& m) {
    const int segments = 24;
    const float radius = 0.5f, half = 1.0f;
    for (int end = 0; end < 2; ++end)
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float theta = u * 2.0f * Math::Pi;
            const Vector3 n(std::cos(theta), 0.0f, std::sin(theta));
            m.vertices.push_back(n * radius + Vector3(0, end == 0 ? -half : half, 0));
            m.normals.push_back(n);
            m.uvs.emplace_back(u, static_cast<float>(end));
        }
    AddGridTriangles(m, 0, 1, segments);
    for (int end = 0; end < 2; ++end) {
        const float y = end == 0 ? -half : half;
        const Vector3 normal(0, end == 0 ? -1.0f : 1.0f, 0);
        // Caps get vertices of their own, as their normals differ from the side's: the side takes
        // 0 to 49, so the centres are 50 and 76.
        const auto center = static_cast<uint32_t>(m.vertices.size());
        m.vertices.emplace_back(0, y, 0);
        m.normals.push_back(normal);
        m.uvs.emplace_back(0.5f, 0.5f);
        for (int s = 0; s <= segments; ++s) {
            const float theta = static_cast<float>(s) / segments * 2.0f * Math::Pi;
            m.vertices.emplace_back(radius * std::cos(theta), y, radius * std::sin(theta));
            m.normals.push_back(normal);
            m.uvs.emplace_back(0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta));
        }
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = center + 1 + static_cast<uint32_t>(s);
            // Counter-clockwise seen from outside: the two caps turn opposite ways.
            if (end == 0) m.indices.insert(m.indices.end(), {center, a, a + 1});
            else m.indices.insert(m.indices.end(), {center, a + 1, a});
        }
    }
}

} // namespace

// The enum value is the index, so a new shape needs a larger array, a generator call at its own
// index and a registered name.
const Mesh& PrimitiveMesh(PrimitiveShape shape) {
    static Mesh meshes[5];
    [[maybe_unused]] static const bool built = [] {
        MakeBox(meshes[0]);
        MakePlane(meshes[1]);
        MakeCylinder(meshes[2]);
        MakeRoundShape(meshes[3], 0.5f, 0.0f);
        MakeRoundShape(meshes[4], 0.5f, 1.0f);
        return true;
    }();
    return meshes[static_cast<size_t>(shape)];
}

// Only vertices shared by index are smoothed; duplicates at one place, as along a uv seam, keep
// separate normals. One or two leftover indices are ignored, and every index used must be below
// the vertex count.
std::vector<Vector3> ComputeNormals(const Mesh& mesh) {
    std::vector<Vector3> normals(mesh.vertices.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Area-weighted: large faces dominate the shared vertices.
        const Vector3 n = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = Math::Normalized(n);
    return normals;
}

} // namespace Engine
