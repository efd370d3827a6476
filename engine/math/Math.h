// Vectors, rotations and colours with the game's conventions, on glm.
//
// Space is left-handed, y up, z forward, x right. Rotations are unit
// quaternions; a * b applies b first, in the frame of a. Euler(x, y, z) in
// degrees turns z about z, then x about x, then y about y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Linear colour, channels 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace Math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};

inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation by `degrees` about `axis` (need not be normalised).
Quaternion AngleAxis(float degrees, Vector3 axis);

// Turns z degrees about z, then x about x, then y about y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

// The Euler angles of `q` in the Euler() order, each in 0..360.
Vector3 EulerAngles(Quaternion q);

// Turns the forward axis onto `forward` with the up axis as near `up` as
// possible. A zero direction gives the identity.
Quaternion LookRotation(Vector3 forward, Vector3 up = Up);

// Normalised linear interpolation along the shorter arc, t clamped to 0..1.
Quaternion Lerp(Quaternion a, Quaternion b, float t);

float Clamp01(float t);
float Lerp(float a, float b, float t);
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Color Lerp(Color a, Color b, float t);

// Moves `current` towards `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int32_t RoundToInt(float value);

float Length(Vector3 v);
float Distance(Vector3 a, Vector3 b);
// Unit vector along v; a (near) zero vector stays zero.
Vector3 Normalized(Vector3 v);

// Angle in degrees between two rotations.
float Angle(Quaternion a, Quaternion b);

} // namespace Math
} // namespace Engine
