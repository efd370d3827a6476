#include "engine/render/Bounds.h"

#include <cmath>

namespace Engine {

Bounds Bounds::Transformed(const Matrix4& m) const {
    // Arvo's method: each column of the matrix widens the box by its extent.
    const Vector3 center = Center();
    const Vector3 half = (max - min) * 0.5f;
    const Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e{0.0f};
    for (int axis = 0; axis < 3; ++axis)
        for (int col = 0; col < 3; ++col) e[axis] += std::abs(m[col][axis]) * half[col];
    return {c - e, c + e};
}

Frustum::Frustum(const Matrix4& vp) {
    // Rows of the matrix (glm stores columns).
    const Vector4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
    const Vector4 r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
    const Vector4 r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
    const Vector4 r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
    m_planes[0] = r3 + r0; // left
    m_planes[1] = r3 - r0; // right
    m_planes[2] = r3 + r1; // bottom
    m_planes[3] = r3 - r1; // top
    m_planes[4] = r3 + r2; // near (depth -1..1)
    m_planes[5] = r3 - r2; // far
    for (Vector4& p : m_planes) {
        const float length = glm::length(Vector3(p));
        if (length > 0.0f) p /= length;
    }
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vector4& p : m_planes) {
        // The corner furthest along the plane's normal.
        const Vector3 corner(p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                             p.z >= 0.0f ? box.max.z : box.min.z);
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::Contains(Vector3 point) const {
    for (const Vector4& p : m_planes)
        if (p.x * point.x + p.y * point.y + p.z * point.z + p.w < 0.0f) return false;
    return true;
}

} // namespace Engine
