/*
 * Reads animation channels from JSON, checks them, and evaluates a channel at a point in time.
 * Read converts each channel, validates it and hands over to Finish, which validates all channels
 * again and settles the clip's length. Sample does no checking of its own: it relies on Validate
 * for at least one key, ascending times and the right number of values. Rotations are held as x,
 * y, z, w quaternions in the same Vector4 list that positions and scales use.
 */
#include "engine/assets/AnimationClip.h"

#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

NODRETH_ASSET(Engine::AnimationClip) {}

namespace Engine {

namespace {

// Goes through glm's quaternion type because glm::slerp turns the short way at even speed, which
// mixing the four components would not.
Vector4 Slerp(Vector4 a, Vector4 b, float t) { return FromQuaternion(glm::slerp(ToQuaternion(a), ToQuaternion(b), t)); }

// A zero-length input has no direction to keep, so it becomes the identity rotation instead of a
// division by zero.
Vector4 Normalised(Vector4 q) {
    const float n = glm::length(q);
    return n > 0.0f ? q / n : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// Times before the first key or after the last give that key's value; there is no looping here.
// The channel must have passed Validate, since an empty one has no front or back key to read.
Vector4 AnimationChannel::Sample(float time) const {
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // Cubic keys take three entries each, in-tangent, value and out-tangent, so the value of key 2
    // is at index 7.
    auto value = [&](size_t key) { return cubic ? values[key * 3 + 1] : values[key]; };
    const size_t last = times.size() - 1;
    if (!(time > times.front())) return value(0); // also a NaN time
    if (time >= times[last]) return value(last);
    // The key at or before `time`: times are ascending, so a binary search.
    const size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    // The early returns leave times[k] <= time < times[k + 1], so k + 1 exists. With times 0, 1, 2
    // and time 1.5, k is 1 and u is 0.5. Equal key times make a jump: with 0, 1, 1, 2, time 1
    // picks k = 2, the later of the pair.
    const float t0 = times[k], span = times[k + 1] - t0;
    const float u = span > 0.0f ? (time - t0) / span : 0.0f;
    const bool rotation = path == ChannelPath::Rotation;
    switch (interpolation) {
    case Interpolation::Step: return value(k);
    case Interpolation::Linear: return rotation ? Slerp(values[k], values[k + 1], u) : glm::mix(values[k], values[k + 1], u);
    case Interpolation::CubicSpline: {
        // Hermite with the out-tangent of this key and the in-tangent of the next, scaled by the key span.
        const float u2 = u * u, u3 = u2 * u;
        // At u = 0.5 both values weigh 0.5 and the tangents 0.125 and -0.125 times the span. The
        // span factor is needed because tangents are per second while u runs from 0 to 1.
        const Vector4 v = (2 * u3 - 3 * u2 + 1) * values[k * 3 + 1] + (u3 - 2 * u2 + u) * span * values[k * 3 + 2] +
                          (-2 * u3 + 3 * u2) * values[(k + 1) * 3 + 1] + (u3 - u2) * span * values[(k + 1) * 3];
        // Blending the components does not keep a quaternion at unit length.
        return rotation ? Normalised(v) : v;
    }
    }
    return value(k);
}

// The message starts with a verb and has no subject; callers put the channel's position in front
// of it.
bool AnimationChannel::Validate(std::string& error) const {
    if (times.empty()) {
        error = "has no keys";
        return false;
    }
    // This count is what makes the indexing in Sample stay within values.
    const size_t perKey = interpolation == Interpolation::CubicSpline ? 3 : 1;
    if (values.size() != times.size() * perKey) {
        error = "has " + std::to_string(times.size()) + " key times but " + std::to_string(values.size()) + " values";
        return false;
    }
    for (size_t i = 0; i < times.size(); ++i) {
        // Equal neighbouring times pass, which allows a sudden jump; only a step backwards is
        // refused.
        if (!std::isfinite(times[i]) || times[i] < 0.0f || (i > 0 && times[i] < times[i - 1])) {
            error = "key time " + std::to_string(i) + " is not a finite time of 0 or more after the one before";
            return false;
        }
    }
    for (const Vector4& v : values) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w)) {
            error = "holds a value that is not a finite number";
            return false;
        }
    }
    // Cubic channels are left out because their list also holds tangents, which may well be zero;
    // Sample normalises their result instead.
    if (path == ChannelPath::Rotation && interpolation != Interpolation::CubicSpline) {
        for (const Vector4& v : values)
            if (glm::length(v) < 1e-6f) {
                error = "holds a rotation of length 0";
                return false;
            }
    }
    return true;
}

// Needs no earlier check of the channels, as it validates each one itself. It stops at the first
// bad channel and leaves length unchanged then.
bool AnimationClip::Finish(std::string& error) {
    float last = 0.0f;
    for (size_t i = 0; i < channels.size(); ++i) {
        std::string why;
        if (!channels[i].Validate(why)) {
            error = "channel " + std::to_string(i) + " " + why;
            return false;
        }
        // The last key is the channel's latest, since Validate has just confirmed that the times
        // ascend and are not empty.
        last = std::max(last, channels[i].times.back());
    }
    if (!std::isfinite(length) || length < 0.0f) {
        error = "'length' must be a finite number of seconds, 0 or more";
        return false;
    }
    // Length 0 stands for "not given" and becomes the latest key time: channels ending at 1.5 and
    // 2.25 give 2.25. A length above 0 is kept even if keys lie beyond it, and without channels it
    // stays 0.
    if (length == 0.0f) length = last;
    return true;
}

// Stops at the first problem, and works on the members directly: after a failure, channels holds
// those accepted before the bad one.
bool AnimationClip::Read(const nlohmann::json& document, std::string& error) {
    name = Name();
    channels.clear();
    if (document.contains("length")) {
        if (!document["length"].is_number()) {
            error = "'length' must be a number of seconds";
            return false;
        }
        length = document["length"].get<float>();
    }
    if (!document.contains("channels") || !document["channels"].is_array()) {
        error = "'channels' must be a list of channels";
        return false;
    }
    const auto& list = document["channels"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const std::string where = "channels[" + std::to_string(i) + "]";
        if (!c.is_object()) {
            error = where + " must be an object";
            return false;
        }
        AnimationChannel channel;
        // The target is optional, but a value that is not a string is an error and not treated as
        // absent.
        if (c.contains("target")) {
            if (!c["target"].is_string()) {
                error = where + ".target must be an object path (a string)";
                return false;
            }
            channel.target = c["target"].get<std::string>();
        }
        // Not value(): it throws when the key holds something other than a string.
        const std::string path = c.contains("path") && c["path"].is_string() ? c["path"].get<std::string>() : std::string();
        if (path == "position") channel.path = ChannelPath::Position;
        else if (path == "rotation") channel.path = ChannelPath::Rotation;
        else if (path == "scale") channel.path = ChannelPath::Scale;
        else {
            error = where + ".path must be \"position\", \"rotation\" or \"scale\"";
            return false;
        }
        // An absent key means LINEAR. A key of the wrong type becomes "?", which matches no mode
        // and so reaches the error below.
        const std::string mode = c.contains("interpolation") && c["interpolation"].is_string()
                                     ? c["interpolation"].get<std::string>()
                                     : std::string(c.contains("interpolation") ? "?" : "LINEAR");
        if (mode == "LINEAR") channel.interpolation = Interpolation::Linear;
        else if (mode == "STEP") channel.interpolation = Interpolation::Step;
        else if (mode == "CUBICSPLINE") channel.interpolation = Interpolation::CubicSpline;
        else {
            error = where + ".interpolation must be \"LINEAR\", \"STEP\" or \"CUBICSPLINE\"";
            return false;
        }
        if (!c.contains("times") || !c["times"].is_array() || !c.contains("values") || !c["values"].is_array()) {
            error = where + " needs \"times\" and \"values\" lists";
            return false;
        }
        for (const auto& t : c["times"]) {
            if (!t.is_number()) {
                error = where + ".times must hold numbers";
                return false;
            }
            channel.times.push_back(t.get<float>());
        }
        const auto& values = c["values"];
        for (size_t k = 0; k < values.size(); ++k) {
            const auto& v = values[k];
            // Anything but an array counts as size 0 and fails the size test for every path.
            const size_t n = v.is_array() ? v.size() : 0;
            const bool euler = channel.path == ChannelPath::Rotation && n == 3;
            const bool ok = channel.path == ChannelPath::Rotation ? (n == 3 || n == 4) : n == 3;
            bool numbers = ok;
            // Starts from the size test, so elements are looked at only when the count fits, and
            // stops at the first that is not a number.
            for (size_t j = 0; numbers && j < n; ++j) numbers = v[j].is_number();
            if (!numbers) {
                error = where + ".values[" + std::to_string(k) + "] must be " +
                        (channel.path == ChannelPath::Rotation ? "[x, y, z] Euler degrees or an [x, y, z, w] quaternion"
                                                               : "[x, y, z]");
                return false;
            }
            // Three numbers on a rotation are Euler degrees, converted here so that Sample only
            // ever meets quaternions.
            if (euler) {
                channel.values.push_back(FromQuaternion(Math::Euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())));
            } else if (n == 4) {
                channel.values.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
            } else {
                // Positions and scales have no fourth component; it is filled with 0.
                channel.values.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 0.0f);
            }
        }
        // Euler keys of one channel turn the short way between neighbours.
        if (channel.path == ChannelPath::Rotation && channel.interpolation != Interpolation::CubicSpline)
            for (size_t k = 1; k < channel.values.size(); ++k)
                if (glm::dot(channel.values[k], channel.values[k - 1]) < 0.0f) channel.values[k] = -channel.values[k];
        // Checked before the channel is stored, so the message can name its place, as in
        // "channels[2] has 3 key times but 4 values".
        std::string why;
        if (!channel.Validate(why)) {
            error = where + " " + why;
            return false;
        }
        channels.push_back(std::move(channel));
    }
    // An empty channel list is accepted; the length is still checked and settled.
    return Finish(error);
}

} // namespace Engine
