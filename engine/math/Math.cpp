#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math {

Quaternion AngleAxis(float degrees, Vector3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-9f) return Identity();
    return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a value a hair below 0 can land exactly on 360
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
} // namespace

Vector3 EulerAngles(Quaternion q) {
    // With R = Ry * Rx * Rz: R[row 1][col 2] = -sin(x),
    // R[0][2] / R[2][2] give y and R[1][0] / R[1][1] give z.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold the roll into the heading.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const float len = glm::length(forward);
    if (len < 1e-9f) return Identity();
    const Vector3 z = forward / len;
    Vector3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward is parallel to up: any right axis will do; pick one stable choice.
        x = glm::cross(std::abs(z.y) < 0.99f ? Up : Forward, z);
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

Quaternion Lerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    if (glm::dot(a, b) < 0.0f) b = -b;
    Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                 a.z + (b.z - a.z) * t);
    return glm::normalize(r);
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

int32_t RoundToInt(float value) {
    // nearbyint honours the default rounding mode, which is round-half-even.
    return static_cast<int32_t>(std::nearbyint(value));
}

float Length(Vector3 v) { return glm::length(v); }
float Distance(Vector3 a, Vector3 b) { return glm::length(a - b); }
Vector3 Normalized(Vector3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

float Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * Rad2Deg;
}

} // namespace Engine::Math
