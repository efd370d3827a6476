// The frame clock that gameplay reads. Backed by the current world.
#pragma once

#include <cstdint>

namespace Engine {

struct Clock {
    float deltaTime = 0.0f;         // scaled; the fixed step inside physics steps
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // a longer frame is treated as this long
    int maxPhysicsStepsPerFrame = 8;      // catch-up bound; the rest of the backlog is dropped
    double time = 0.0;                    // scaled seconds since the world began
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    int64_t frameCount = 0;
    bool inPhysicsStep = false;
    double physicsAccumulator = 0.0;
};

namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
float TimeScale();
void SetTimeScale(float scale);
double TimeSinceStart();
double UnscaledTimeSinceStart();
int64_t FrameCount();
} // namespace Time

} // namespace Engine
