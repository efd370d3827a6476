/*
 * Steps a fresh world three times and checks that its clock counted three frames.
 */
#include "engine/core/World.h"
#include <gtest/gtest.h>
TEST(Smoke, WorldSteps) { Engine::World w; w.StepFrames(3, 1.0f/30); EXPECT_EQ(w.GetClock().frameCount, 3); }
