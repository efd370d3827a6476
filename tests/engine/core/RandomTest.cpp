// The random source: bounds, forced draws and seeding.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

namespace Random = Engine::Random;

// Checks the bounds, forced draws and repeatability of the random source. Its state is shared by
// the whole program, so each test seeds it first and does not depend on earlier draws.
TEST(RandomSource, IntegerDrawsExcludeTheUpperBound) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // With 2000 draws over four values a miss is practically impossible, so 0 to 3 must all have
    // come up.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its lower bound";
    for (int i = 0; i < 200; ++i) {
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(RandomSource, ForcedDrawsComeFirstInOrder) {
    Random::Seed(1);
    Random::ForceNext({39, 2, 500});
    EXPECT_EQ(Random::Range(0, 100), 39);
    EXPECT_EQ(Random::Range(0, 100), 2);
    // The upper bound is excluded, so 500 becomes 99 and not 100.
    EXPECT_EQ(Random::Range(0, 100), 99) << "a forced value is clamped into the range asked for";
    Random::ForceNextFloats({0.25f});
    EXPECT_FLOAT_EQ(Random::Value(), 0.25f);
}

TEST(RandomSource, SameSeedSameDraws) {
    auto draws = [] {
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) out.push_back(Random::Range(0, 1000));
        return out;
    };
    Random::Seed(42);
    const auto first = draws();
    Random::Seed(42);
    // Seeding again restarts the sequence, even after twenty draws.
    EXPECT_EQ(draws(), first);
    Random::Seed(43);
    EXPECT_NE(draws(), first);
}

} // namespace
