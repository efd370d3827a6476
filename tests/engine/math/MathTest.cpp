// The maths conventions: left-handed, y up, z forward; Euler z, x, y.
#include "tests/support/ExpectNear.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::Quaternion;
using Engine::Vector3;
namespace Math = Engine::Math;

using Testing::ExpectNear;

// Same rotation: q and -q turn alike.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f); }

// Applies the rotation to a single axis and compares the result. The cases with one angle fix the
// sign of each turn, and those with two angles fix the order, since another order would send the
// axis elsewhere.
TEST(Maths, EulerTurnsTheAxesAsTheConventionsSay) {
    struct Case {
        Vector3 euler;
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {{0, 90, 0}, Math::Forward, Math::Right},     // turning right
        {{0, -90, 0}, Math::Forward, -Math::Right},
        {{90, 0, 0}, Math::Forward, -Math::Up},       // pitching down
        {{0, 0, 90}, Math::Right, Math::Up},          // rolling
        {{0, 180, 0}, Math::Forward, -Math::Forward},
        // z first, then x, then y: the roll sends up onto -x, the yaw turns -x onto forward.
        {{0, 90, 90}, Math::Up, Math::Forward},
        // Pitch 90 sends forward down; a yaw afterwards leaves straight down alone.
        {{90, 90, 0}, Math::Forward, -Math::Up},
        // Roll first then pitch: up rolls onto -x, which the pitch leaves alone.
        {{90, 0, 90}, Math::Up, -Math::Right},
    };
    for (const Case& c : cases) {
        // Names the failing angles, as the comparison itself reports just the vectors.
        SCOPED_TRACE(testing::Message() << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
        ExpectNear(Math::Euler(c.euler) * c.in, c.out);
    }
}

// Angles go to a quaternion and back. Out-of-range input must come back wrapped, so -90 reads as
// 270 and 450 as 90.
TEST(Maths, EulerAnglesReadBackInRangeAndRoundTrip) {
    struct Case {
        Vector3 set;
        Vector3 read;
    };
    // The pitches all stay clear of straight up or down, where yaw and roll turn about the same
    // axis and no longer have a single answer. 350 is fine, being a pitch of -10.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, -90, 0}, {0, 270, 0}},   {{-30, 0, 0}, {330, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}}, {{0, 450, 0}, {0, 90, 0}},    {{350, 10, 355}, {350, 10, 355}},
        {{45, 200, 300}, {45, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set.x << ", " << c.set.y << ", " << c.set.z);
        const Vector3 read = Math::EulerAngles(Math::Euler(c.set));
        ExpectNear(read, c.read, 2e-3f);
        for (float v : {read.x, read.y, read.z}) {
            // The upper bound is exclusive. Adding 360 to a tiny negative angle such as -0.000001
            // rounds to exactly 360 in a float, so wrapping has to allow for that.
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compares the rotations themselves, which must match whichever angles were chosen to
        // describe them.
        ExpectSameRotation(Math::Euler(read), Math::Euler(c.set));
    }
}

TEST(Maths, PureTiltFromItsQuaternion) {
    // A tilt about x whose quaternion x component is 0.45 is 2 asin(0.45): about 53.5 degrees.
    const Quaternion tilt(std::sqrt(1.0f - 0.45f * 0.45f), 0.45f, 0.0f, 0.0f);
    // The quaternion is given as w, x, y, z, with w chosen to make its length 1.
    const Vector3 e = Math::EulerAngles(tilt);
    EXPECT_NEAR(e.x, 53.5f, 0.05f);
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(Math::Angle(Math::Identity(), tilt), 53.5f, 0.05f);
}

// Covers level, slanted, straight up and straight down directions, at various lengths, since the
// input need not be normalised. Straight up and down matter most: there the direction is parallel
// to the up axis and a plain cross product gives no right axis.
TEST(Maths, LookRotationTurnsForwardOntoTheDirectionWithUpKeptHigh) {
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, -1, 2}, {0, 1, 0}, {0, -2, 0}};
    for (Vector3 d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quaternion q = Math::LookRotation(d);
        ExpectNear(q * Math::Forward, glm::normalize(d));
        const Vector3 right = q * Math::Right;
        EXPECT_NEAR(right.y, 0.0f, 1e-4f) << "no roll: the right axis stays level";
        // For (0, 1, 0) and (0, -2, 0) the turned up axis lies level, so its y is about 0 and
        // cannot be tested for being positive.
        if (std::abs(d.y) < glm::length(d) * 0.99f) {
            EXPECT_GT((q * Math::Up).y, 0.0f);
        }
    }
    ExpectSameRotation(Math::LookRotation({1, 0, 0}), Math::Euler(0, 90, 0));
    // A zero direction cannot be normalised; the result is no rotation rather than NaN.
    ExpectSameRotation(Math::LookRotation({0, 0, 0}), Math::Identity());
}

// The dot product of the two inputs is negative, so Lerp has to flip one of them; blending them as
// they are would swing the long way round. The midpoint of 10 and 50 must be 30.
TEST(Maths, QuaternionLerpTakesTheShorterArcWithTClamped) {
    const Quaternion a = Math::Euler(0, 10, 0);
    const Quaternion b = -Math::Euler(0, 50, 0); // same rotation, far hemisphere
    ExpectSameRotation(Math::Lerp(a, b, 0.5f), Math::Euler(0, 30, 0));
    ExpectSameRotation(Math::Lerp(a, b, -1.0f), a);
    ExpectSameRotation(Math::Lerp(a, b, 2.0f), b);
    // A linear blend of quaternions cuts across the sphere and comes out short. These are 160
    // degrees apart, so at 0.3 the raw length would be about 0.81 and must be brought back to 1.
    EXPECT_NEAR(glm::length(Math::Lerp(a, Math::Euler(0, 170, 0), 0.3f)), 1.0f, 1e-5f);
}

TEST(Maths, ScalarHelpers) {
    const Engine::Color black{0, 0, 0, 0};
    const Engine::Color white{1, 1, 1, 1};
    EXPECT_EQ(Math::Lerp(black, white, 0.25f), (Engine::Color{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(Math::Lerp(black, white, 1.5f), white);
    EXPECT_EQ(Math::Lerp(black, white, -1.0f), black);

    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The last step is cut short to land on the target: 9 + 3 would overshoot to 12.
    EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    ExpectNear(Math::MoveTowards(Vector3(0), {0, 0, 10}, 4.0f), {0, 0, 4});
    // The vector is 5 long and the step 9, so it arrives exactly at the target.
    ExpectNear(Math::MoveTowards(Vector3(0), {0, 3, 4}, 9.0f), {0, 3, 4});

    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding halves away from
    // zero would turn 0.5 into 1 and 2.5 into 3.
    const std::pair<float, int> rounding[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},  {3.5f, 4}, {-0.5f, 0},
                                              {-1.5f, -2}, {-2.5f, -2}, {0.49f, 0}, {2.51f, 3}, {-2.6f, -3}};
    for (auto [in, out] : rounding) EXPECT_EQ(Math::RoundToInt(in), out) << in;
}

} // namespace
