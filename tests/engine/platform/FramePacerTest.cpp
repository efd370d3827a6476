// The windowed loop's pacing, on a made-up clock: the sleeps it asks for, with
// the whole-millisecond sleeps the loop really does, keep the target rate on
// average, and a slow frame is not paid back with a burst.
#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs `frames` frames that each take `work` seconds, sleeping as the window
// loop does (whole milliseconds, rounded down); returns the seconds they took.
double RunFrames(Engine::FramePacer& pacer, int frames, int rate, double work, double start = 0.0) {
    double now = start;
    for (int i = 0; i < frames; ++i) {
        now += work;
        now += std::floor(pacer.SleepBeforeNextFrame(now, rate) * 1000.0) / 1000.0;
    }
    return now - start;
}

} // namespace

TEST(FramePacer, HoldsTheTargetRateOnAverageDespiteMillisecondSleeps) {
    struct Case {
        int rate;
        double work;
    } cases[] = {{30, 0.004}, {60, 0.004}, {24, 0.0001}, {30, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " fps, " << c.work * 1000 << " ms of work");
        Engine::FramePacer pacer;
        const double seconds = RunFrames(pacer, c.rate * 10, c.rate, c.work);
        // Ten seconds' worth of frames take ten seconds, to within a frame.
        EXPECT_NEAR(seconds, 10.0, 1.0 / c.rate);
    }
}

TEST(FramePacer, ASlowFrameIsNotMadeUpWithABurstAndARateChangeTakesEffect) {
    Engine::FramePacer pacer;
    RunFrames(pacer, 30, 30, 0.005);
    // A half-second stall (a scene build), then ordinary frames again: they
    // are paced at once, not run back to back to catch up.
    double now = 100.0;
    EXPECT_EQ(pacer.SleepBeforeNextFrame(now, 30), 0.0);
    now += 0.005;
    EXPECT_GT(pacer.SleepBeforeNextFrame(now, 30), 0.02);

    // The game asks for 60: frames follow the new period from then on.
    Engine::FramePacer changed;
    RunFrames(changed, 30, 30, 0.002);
    EXPECT_NEAR(RunFrames(changed, 600, 60, 0.002, 50.0), 10.0, 1.0 / 60);
}
