/*
 * Answers time queries from the current world's clock, and with no world current falls back to
 * fixed defaults such as a scale of 1.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace Engine::Time {
namespace {
const Clock* C() {
    const World* w = World::Current();
    return w ? &w->GetClock() : nullptr;
}
} // namespace

float DeltaTime() {
    const Clock* c = C();
    if (!c) return 0.0f;
    // Step-based code thus gets the right step in both phases.
    return c->inPhysicsStep ? c->fixedDeltaTime : c->deltaTime;
}
float UnscaledDeltaTime() { return C() ? C()->unscaledDeltaTime : 0.0f; }
float FixedDeltaTime() { return C() ? C()->fixedDeltaTime : 0.02f; }
float TimeScale() { return C() ? C()->timeScale : 1.0f; }
void SetTimeScale(float scale) {
    // A negative scale is stored as 0, so time can stop but not reverse.
    if (World* w = World::Current()) w->GetClock().timeScale = scale < 0.0f ? 0.0f : scale;
}
double TimeSinceStart() { return C() ? C()->time : 0.0; }
double UnscaledTimeSinceStart() { return C() ? C()->unscaledTime : 0.0; }
int64_t FrameCount() { return C() ? C()->frameCount : 0; }

} // namespace Engine::Time
