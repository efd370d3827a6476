// Timed routines: waits of frames, scaled seconds and conditions; stopping.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Engine::NextFrame;
using Engine::Routine;
using Engine::WaitSeconds;
using Engine::WaitUntil;

class Host : public Engine::Component {};

// The timer loop the gameplay code writes: act, then add the frame's time,
// and go on while the elapsed time is not beyond the limit.
Routine TimerLoop(float limit, int* acted) {
    for (float t = 0.0f; t <= limit; t += Engine::Time::DeltaTime()) {
        ++*acted;
        co_await NextFrame();
    }
}

Routine WaitThenCount(float seconds, int* resumed) {
    co_await WaitSeconds(seconds);
    ++*resumed;
}

Routine TwoZeroWaits(int* resumed) {
    co_await WaitSeconds(0.0f);
    ++*resumed;
    co_await WaitSeconds(0.0f);
    ++*resumed;
}

class Routines : public ::testing::Test {
protected:
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Host");
    Host& host = object.AddComponent<Host>();
};

TEST_F(Routines, TimerLoopAtThirtyFramesPerSecond) {
    // At 30 fps a 1 s loop would act at t = 0, 1/30, ..., 30/30, but the float
    // sum of thirty 1/30 steps lands just above 1: it acts 30 times. Half a
    // second keeps its last step (16), and a limit of 0 acts once.
    struct Case {
        float limit;
        int acted;
    };
    for (const Case c : {Case{1.0f, 30}, Case{0.5f, 16}, Case{0.0f, 1}}) {
        int acted = 0;
        host.StartRoutine(TimerLoop(c.limit, &acted));
        EXPECT_EQ(acted, 1) << "a routine runs at once up to its first wait";
        int frames = 0;
        while (host.RunningRoutines() > 0 && frames < 100) {
            world.Step(1.0f / 30.0f);
            ++frames;
        }
        EXPECT_EQ(acted, c.acted) << "limit " << c.limit;
        EXPECT_EQ(frames, c.acted) << "limit " << c.limit;
    }
}

TEST_F(Routines, ZeroSecondWaitResumesNextFrame) {
    int resumed = 0;
    host.StartRoutine(TwoZeroWaits(&resumed));
    EXPECT_EQ(resumed, 0);
    world.Step(0.1f);
    EXPECT_EQ(resumed, 1);
    world.Step(0.1f);
    EXPECT_EQ(resumed, 2) << "a zero wait asked during the routine phase is not resumed in the same phase";
    EXPECT_EQ(host.RunningRoutines(), 0);
}

TEST_F(Routines, WaitSecondsCountsScaledTime) {
    struct Case {
        float timeScale;
        int frames; // of 0.25 s until a 1 s wait is over
    };
    for (const Case c : {Case{1.0f, 4}, Case{0.5f, 8}, Case{2.0f, 2}}) {
        world.GetClock().timeScale = c.timeScale;
        int resumed = 0;
        host.StartRoutine(WaitThenCount(1.0f, &resumed));
        world.StepFrames(c.frames - 1, 0.25f);
        EXPECT_EQ(resumed, 0) << "scale " << c.timeScale;
        world.Step(0.25f);
        EXPECT_EQ(resumed, 1) << "scale " << c.timeScale;
    }
}

Routine WaitThenLog(float seconds, int id, std::vector<int>* order) {
    co_await WaitSeconds(seconds);
    order->push_back(id);
}

TEST_F(Routines, TimeWaitsWakeEarliestFirst) {
    // Due in the same frame: woken in order of their wake times.
    std::vector<int> order;
    for (int id : {3, 1, 2}) host.StartRoutine(WaitThenLog(0.1f * static_cast<float>(id), id, &order));
    world.Step(0.3f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // A short wait among many long ones, and the long ones in turn.
    order.clear();
    for (int id = 100; id < 140; ++id) host.StartRoutine(WaitThenLog(static_cast<float>(id - 99), id, &order));
    world.Step(0.25f);
    host.StartRoutine(WaitThenLog(0.5f, 7, &order));
    world.StepFrames(2, 0.25f);
    EXPECT_EQ(order, (std::vector<int>{7}));
    world.StepFrames(159, 0.25f); // to 40.5 s
    ASSERT_EQ(order.size(), 41u);
    EXPECT_TRUE(std::is_sorted(order.begin() + 1, order.end()));
}

TEST_F(Routines, WaitUntilTestsOncePerFrame) {
    bool open = false;
    int tests = 0;
    int resumed = 0;
    struct Local {
        static Routine Run(bool* open, int* tests, int* resumed) {
            co_await WaitUntil([=] {
                ++*tests;
                return *open;
            });
            ++*resumed;
        }
    };
    host.StartRoutine(Local::Run(&open, &tests, &resumed));
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(tests, 3);
    EXPECT_EQ(resumed, 0);
    open = true;
    world.Step(0.1f);
    EXPECT_EQ(tests, 4);
    EXPECT_EQ(resumed, 1);
    world.StepFrames(2, 0.1f);
    EXPECT_EQ(tests, 4) << "a finished wait is not tested again";
}

Routine Inner(std::vector<std::string>* log) {
    log->push_back("inner start");
    co_await NextFrame();
    co_await WaitSeconds(0.2f);
    log->push_back("inner end");
}

Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    co_await Inner(log);
    log->push_back("outer after inner");
    co_await NextFrame();
    log->push_back("outer end");
}

TEST_F(Routines, NestedRoutineRunsInsideItsCaller) {
    std::vector<std::string> log;
    host.StartRoutine(Outer(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    world.Step(0.1f); // inner: next frame reached, now waits 0.2 s
    EXPECT_EQ(log.size(), 2u);
    world.Step(0.1f);
    EXPECT_EQ(log.size(), 2u);
    world.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner"}));
    world.Step(0.1f);
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_EQ(host.RunningRoutines(), 0);
}

Routine StopsItsOwn(Engine::Component* self, int* after) {
    co_await NextFrame();
    self->StopAllRoutines();
    ++*after; // runs on to its next wait...
    co_await NextFrame();
    ++*after; // ...but is never resumed past it
}

Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(Routines, RoutineStoppingItsOwnComponentsRoutines) {
    int after = 0;
    int ticks = 0;
    host.StartRoutine(Ticker(&ticks));
    host.StartRoutine(StopsItsOwn(&host, &after));
    EXPECT_EQ(host.RunningRoutines(), 2);
    world.Step(0.1f);
    const int ticksWhenStopped = ticks;
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(ticks, ticksWhenStopped);
    EXPECT_EQ(host.RunningRoutines(), 0);

    // The component can start new ones afterwards.
    host.StartRoutine(Ticker(&ticks));
    world.Step(0.1f);
    EXPECT_EQ(ticks, ticksWhenStopped + 2);
}

TEST_F(Routines, DeactivationMidWaitStopsAndReactivationDoesNotRestart) {
    int resumed = 0;
    host.StartRoutine(WaitThenCount(1.0f, &resumed));
    world.StepFrames(2, 0.25f);
    object.SetActive(false);
    EXPECT_EQ(host.RunningRoutines(), 0);
    world.StepFrames(4, 0.25f);
    object.SetActive(true);
    world.StepFrames(4, 0.25f);
    EXPECT_EQ(resumed, 0);
}

TEST_F(Routines, DisablingTheComponentLeavesItsRoutinesRunning) {
    int resumed = 0;
    host.StartRoutine(WaitThenCount(0.5f, &resumed));
    host.SetEnabled(false);
    world.StepFrames(2, 0.25f);
    EXPECT_EQ(resumed, 1);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    Engine::LogCapture log;
    object.SetActive(false);
    int resumed = 0;
    host.StartRoutine(WaitThenCount(0.0f, &resumed));
    world.Step(0.1f);
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Host"));
}

Routine Throws(Engine::Ref<Host> dead) {
    co_await NextFrame();
    dead->SetEnabled(true);
}

TEST_F(Routines, MissingReferenceInRoutineIsLoggedAndOthersGoOn) {
    Engine::LogCapture log;
    Engine::SceneObject& other = world.CreateObject("Gone");
    Engine::Ref<Host> gone = other.AddComponent<Host>();
    world.Destroy(other);
    int ticks = 0;
    host.StartRoutine(Throws(gone));
    host.StartRoutine(Ticker(&ticks));
    world.StepFrames(2, 0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "routine of Host"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "missing reference"));
    EXPECT_EQ(host.RunningRoutines(), 1);
}

// One routine starts another on a second object, and that one deactivates
// the first routine's object while the first is still running.
Routine DeactivateAtOnce(Engine::SceneObject* victim, int* ran) {
    victim->SetActive(false);
    ++*ran;
    co_await NextFrame();
}

Routine StartsOther(Host* other, Engine::SceneObject* self, int* ran) {
    co_await NextFrame();
    other->StartRoutine(DeactivateAtOnce(self, ran));
    ++*ran; // still inside this routine's body: it must not have been torn down under us
    co_await NextFrame();
    ++*ran;
}

TEST_F(Routines, RoutineStoppedByAnotherWhileRunning) {
    Host& other = world.CreateObject("Other").AddComponent<Host>();
    int ran = 0;
    host.StartRoutine(StartsOther(&other, &object, &ran));
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(host.RunningRoutines(), 0);
}

TEST_F(Routines, DestroyingTheObjectStopsItsRoutines) {
    int ticks = 0;
    host.StartRoutine(Ticker(&ticks));
    world.Destroy(object);
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(world.GetScheduler().LiveRoutines(), 0u);
}

} // namespace
