// Sampling a clip's keys the way glTF defines it, before, between, on and
// past its keys.
#include "engine/assets/AnimationClip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Engine::AnimationChannel;
using Engine::Interpolation;
using Engine::Vector4;

// Key times are fixed at 0, 1 and 2, so values needs three entries for Linear and Step but nine
// for CubicSpline, which stores three per key.
AnimationChannel Channel(Interpolation mode, Engine::ChannelPath path, std::vector<Vector4> values) {
    AnimationChannel c;
    c.path = path;
    c.interpolation = mode;
    c.times = {0.0f, 1.0f, 2.0f};
    c.values = std::move(values);
    return c;
}

TEST(AnimationClip, SamplingAtKeyTimes) {
    const AnimationChannel linear = Channel(Interpolation::Linear, Engine::ChannelPath::Position, {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}});
    const AnimationChannel step = Channel(Interpolation::Step, Engine::ChannelPath::Position, {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}});
    // Cubic spline: in-tangent, value, out-tangent per key; flat tangents give a smooth step.
    const AnimationChannel cubic = Channel(Interpolation::CubicSpline, Engine::ChannelPath::Position,
                                           {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0},
                                            {0, 0, 0, 0}, {2, 4, 0, 0}, {0, 0, 0, 0}});
    // With flat tangents the cubic weight is 3t² - 2t³. At 0.25 that is 0.1875 - 0.03125 =
    // 0.15625, times the distance of 2 to the next key. At 1.5 the weight is 0.5, so linear and
    // cubic agree on y = 2 while step still holds the key at 1.0.
    struct Case {
        float time;
        Vector4 linear, step, cubic;
    } cases[] = {
        {-1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},   // before the first key
        {0.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0.25f, {0.5f, 0, 0, 0}, {0, 0, 0, 0}, {2 * 0.15625f, 0, 0, 0}},
        {1.0f, {2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}},    // on a key
        {1.5f, {2, 2, 0, 0}, {2, 0, 0, 0}, {2, 2, 0, 0}},
        {2.0f, {2, 4, 0, 0}, {2, 4, 0, 0}, {2, 4, 0, 0}},    // the last key
        {9.0f, {2, 4, 0, 0}, {2, 4, 0, 0}, {2, 4, 0, 0}},    // past the end
    };
    for (const Case& c : cases) {
        for (auto [channel, want] : {std::pair{&linear, c.linear}, {&step, c.step}, {&cubic, c.cubic}}) {
            const Vector4 got = channel->Sample(c.time);
            // Only x and y are compared, as z and w are zero in every key. The mode is printed
            // because three channels share this line.
            EXPECT_NEAR(got.x, want.x, 1e-5f) << "t=" << c.time << " mode " << static_cast<int>(channel->interpolation);
            EXPECT_NEAR(got.y, want.y, 1e-5f) << "t=" << c.time << " mode " << static_cast<int>(channel->interpolation);
        }
    }
}

TEST(AnimationClip, RotationsTurnSphericallyAtAnEvenRate) {
    AnimationChannel c;
    c.path = Engine::ChannelPath::Rotation;
    c.times = {0.0f, 1.0f};
    c.values = {Engine::FromQuaternion(Engine::Math::Identity()), Engine::FromQuaternion(Engine::Math::Euler(0, 90, 0))};
    // 0.25 is the telling sample: an even turn gives 22.5 degrees, while blending the components
    // and normalising would give about 21.6. At 0.5 both methods give 45. The sample at 3.0 lies
    // past the last key and has to hold 90.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 3.0f}) {
        const Engine::Quaternion q = Engine::ToQuaternion(c.Sample(t));
        // Reading angles from the result assumes a unit quaternion, so the length is checked
        // first.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_NEAR(Engine::Math::EulerAngles(q).y, 90.0f * std::min(t, 1.0f), 1e-2f) << t;
    }
}

TEST(AnimationClip, AJsonClipReadsEulerKeysAndTakesItsLengthFromTheLastKey) {
    Engine::AnimationClip clip;
    std::string error;
    const auto doc = nlohmann::json::parse(R"({"type":"Engine::AnimationClip","channels":[
        {"target":"Hinge","path":"rotation","times":[0,0.8],"values":[[0,0,0],[0,95,0]]},
        {"path":"position","interpolation":"STEP","times":[0,0.4],"values":[[0,0,0],[0,0.1,0]]}]})");
    ASSERT_TRUE(clip.Read(doc, error)) << error;
    // The channels end at different times, 0.8 and 0.4; the clip has to last as long as the longer
    // one.
    EXPECT_FLOAT_EQ(clip.length, 0.8f);
    EXPECT_EQ(clip.channels[0].target, "Hinge");
    // The file gives three Euler degrees per key, while the channel samples as a quaternion, so
    // this also checks the conversion made on reading.
    EXPECT_NEAR(Engine::Math::EulerAngles(Engine::ToQuaternion(clip.channels[0].Sample(0.8f))).y, 95.0f, 1e-2f);

    // Each row pairs a document with a part of the error it should cause. The faults are an
    // unknown path, key times that run backwards, fewer values than key times and a rotation key
    // with two numbers instead of three.
    const char* bad[][2] = {
        {R"({"channels":[{"path":"spin","times":[0],"values":[[0,0,0]]}]})", "channels[0].path"},
        {R"({"channels":[{"path":"position","times":[1,0],"values":[[0,0,0],[1,1,1]]}]})", "key time 1"},
        {R"({"channels":[{"path":"position","times":[0,1],"values":[[0,0,0]]}]})", "2 key times but 1 values"},
        {R"({"channels":[{"path":"rotation","times":[0],"values":[[0,0]]}]})", "Euler degrees"},
        {R"({"channels":[]} )", ""},
    };
    for (const auto& b : bad) {
        Engine::AnimationClip c;
        std::string why;
        const bool ok = c.Read(nlohmann::json::parse(b[0]), why);
        // A row without a message is one that has to be accepted, so the refusal checks below are
        // skipped for it.
        if (std::string(b[1]).empty()) {
            EXPECT_TRUE(ok) << why; // an empty clip is a clip of no length
            continue;
        }
        EXPECT_FALSE(ok) << b[0];
        EXPECT_NE(why.find(b[1]), std::string::npos) << why;
    }
}

} // namespace
