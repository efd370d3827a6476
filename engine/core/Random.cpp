/*
 * Draws random integers and floats from one shared generator, but takes values from a queue first
 * while any are forced. Integers and floats have separate queues, so forcing one kind leaves the
 * other random. The function registered with Session copies generator and queues together and
 * returns a closure that puts them back.
 */
#include "engine/core/Random.h"

#include "engine/core/Session.h"

#include <algorithm>
#include <deque>
#include <random>
#include <sstream>
#include <string>

namespace Engine::Random {
namespace {
struct State {
    std::mt19937_64 engine{0x6e6f6472657468ULL};
    std::deque<int32_t> forcedInts;
    std::deque<float> forcedFloats;
};
// Built on first call, so static initialisers in other files can draw before this file's own have
// run.
State& S() {
    static State s;
    return s;
}
// A seeded run leaves the next draws of whoever runs after it as they were.
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "random",
    [] { return [saved = S()] { S() = saved; }; },
    [] {
        std::ostringstream engine;
        engine << S().engine;
        return "state " + std::to_string(std::hash<std::string>{}(engine.str())) + ", " +
               std::to_string(S().forcedInts.size() + S().forcedFloats.size()) + " forced";
    });
} // namespace

int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
    State& s = S();
    // A forced value is used up even when the range is empty, and the generator does not advance.
    // A forced 39 in Range(0, 10) gives 9.
    if (!s.forcedInts.empty()) {
        const int32_t v = s.forcedInts.front();
        s.forcedInts.pop_front();
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::clamp(v, minInclusive, maxExclusive - 1);
    }
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one.
    std::uniform_int_distribution<int32_t> d(minInclusive, maxExclusive - 1);
    return d(s.engine);
}

float Range(float minInclusive, float maxInclusive) {
    State& s = S();
    if (!s.forcedFloats.empty()) {
        const float v = s.forcedFloats.front();
        s.forcedFloats.pop_front();
        // Reversed bounds are put in order because std::clamp needs low before high.
        return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
    }
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(s.engine);
}

float Value() { return Range(0.0f, 1.0f); }

// Also drops forced values, so force after seeding.
void Seed(uint64_t seed) {
    S().engine.seed(seed);
    S().forcedInts.clear();
    S().forcedFloats.clear();
}
void ForceNext(std::vector<int32_t> values) { S().forcedInts.insert(S().forcedInts.end(), values.begin(), values.end()); }
void ForceNextFloats(std::vector<float> values) {
    S().forcedFloats.insert(S().forcedFloats.end(), values.begin(), values.end());
}

} // namespace Engine::Random
