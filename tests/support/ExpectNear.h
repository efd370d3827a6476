// Component-wise closeness of vectors for tests that check poses.
#pragma once

#include "engine/math/Math.h"

#include <gtest/gtest.h>

namespace Testing {

inline void ExpectNear(Engine::Vector3 actual, Engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace Testing
