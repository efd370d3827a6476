// Axis-aligned boxes and view frustums: what visibility is computed with.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};

    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // The box that holds this one after `matrix` (rotation makes it grow).
    Bounds Transformed(const Matrix4& matrix) const;
};

// Six planes facing inwards, taken from a view-projection matrix.
class Frustum {
public:
    explicit Frustum(const Matrix4& viewProjection);
    // True when any part of the box may be inside. Boxes near a corner can be
    // reported as meeting the frustum though they miss it: conservative, which
    // is what visibility wants.
    bool Intersects(const Bounds& box) const;
    bool Contains(Vector3 point) const;

private:
    Vector4 m_planes[6];
};

} // namespace Engine
