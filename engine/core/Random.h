// The engine's random source: uniform draws, seedable, and able to be told
// its next integer draws so that a test can pin "the draw was 39".
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Random {

// Uniform integer in [minInclusive, maxExclusive); maxExclusive <= min gives min.
int32_t Range(int32_t minInclusive, int32_t maxExclusive);
// Uniform float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Uniform float in [0, 1].
float Value();

void Seed(uint64_t seed);
// The next integer draws return these values in order (each is clamped into
// the range asked for), then draws are random again.
void ForceNext(std::vector<int32_t> values);
// Same for float draws.
void ForceNextFloats(std::vector<float> values);

// [0, 1) from 64 random bits. The standard library's distributions differ
// between implementations (the desktop's and the browser's give other
// numbers from the same seed); this mapping is ours, so a seed plays the
// same game everywhere.
inline double UnitFromBits(uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }
// A whole number in [0, count) from 64 random bits; count > 0.
inline uint64_t IndexFromBits(uint64_t bits, uint64_t count) {
    return static_cast<uint64_t>(UnitFromBits(bits) * static_cast<double>(count));
}

} // namespace Engine::Random
