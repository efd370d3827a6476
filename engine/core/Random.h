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

} // namespace Engine::Random
