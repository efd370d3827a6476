// Keys of position, rotation and scale over time for the transforms under an
// animated object: one animation of a glTF model, or a small JSON clip for a
// prop with no model (a door's hinge swinging open).
//
//   { "type": "Engine::AnimationClip", "length": 1.0,
//     "channels": [ { "target": "Hinge", "path": "rotation", "interpolation": "LINEAR",
//                     "times": [0, 1], "values": [[0, 0, 0], [0, 95, 0]] } ] }
//
// "target" is the path from the animated object ("" is the object itself);
// "path" is "position", "rotation" or "scale"; "interpolation" is "LINEAR"
// (the default), "STEP" or "CUBICSPLINE" as glTF defines them (rotations
// are spherical). Rotation values are Euler degrees [x, y, z] or a
// quaternion [x, y, z, w]. docs/models.md has the details.
#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

#include <string>
#include <vector>

namespace Engine {

enum class ChannelPath { Position, Rotation, Scale };
enum class Interpolation { Linear, Step, CubicSpline };

struct AnimationChannel {
    std::string target; // object path from the animated object, "" for itself
    ChannelPath path = ChannelPath::Position;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;    // seconds, ascending, at least one
    // One per key; three per key for a cubic spline (in-tangent, value,
    // out-tangent). Positions and scales use xyz; rotations are quaternions
    // stored x, y, z, w.
    std::vector<Vector4> values;

    // The value at `time` seconds: the first key's before it, the last
    // key's after it. Rotations come back normalised.
    Vector4 Sample(float time) const;
    bool Validate(std::string& error) const;
};

class AnimationClip : public Asset {
public:
    std::string name;   // the glTF animation's name; the file name for JSON clips
    float length = 0.0f; // seconds: the last key of any channel, or the JSON "length"
    std::vector<AnimationChannel> channels;

    bool Read(const nlohmann::json& document, std::string& error) override;
    // Checks the channels and sets `length` to the last key when it is 0.
    bool Finish(std::string& error);
    const std::string& DisplayName() const { return name; }
};

inline Quaternion ToQuaternion(Vector4 v) { return Quaternion(v.w, v.x, v.y, v.z); }
inline Vector4 FromQuaternion(Quaternion q) { return Vector4(q.x, q.y, q.z, q.w); }

} // namespace Engine
