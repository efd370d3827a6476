// Deferred calls by registered method name: delays, repeats, cancelling.
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace CoreTests {
// Each method leaves evidence a test can check: Ping stores the time, Again counts its runs, and
// StopAll shows itself through the pings that no longer come. Takes and NeverRegistered are there
// to be refused, one for its argument and one for its absence from the registration below.
class Caller : public Engine::Component {
public:
    std::vector<double> calls; // scaled time of each call
    int chained = 0;
    void Ping() { calls.push_back(Engine::Time::TimeSinceStart()); }
    // Asks for itself again at once: must wait for the next frame, not spin.
    void Again() {
        ++chained;
        CallLater("Again", 0.0f);
    }
    void StopAll() { CancelCalls(); }
    void Takes(int) {}
    void NeverRegistered() {}
};
// Inherits Ping from its registered base.
class LaterCaller : public Caller {};
} // namespace CoreTests

// Deferred calls by name find their method here, so the "Again" that Again() passes to CallLater
// must match this spelling. NeverRegistered has to stay out, because two tests depend on its
// absence.
NODRETH_COMPONENT(CoreTests::Caller) {
    type.Method("Ping", &CoreTests::Caller::Ping);
    type.Method("Again", &CoreTests::Caller::Again);
    type.Method("StopAll", &CoreTests::Caller::StopAll);
    type.Method("Takes", &CoreTests::Caller::Takes);
}

// Ping is not repeated here; the link to the base type is what lets a LaterCaller find it.
NODRETH_COMPONENT(CoreTests::LaterCaller) {
    type.Base<CoreTests::Caller>();
}

namespace {

using CoreTests::Caller;

// The members initialise each other from top to bottom: object needs world and caller needs
// object, so their order must stay.
class DeferredCalls : public ::testing::Test {
protected:
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Caller");
    Caller& caller = object.AddComponent<Caller>();
    static constexpr float kFrame = 0.25f; // exact in binary: call times compare exactly
};

TEST_F(DeferredCalls, SchedulesByDelayAndPeriod) {
    struct Case {
        const char* what;
        float delay;
        float period; // < 0: CallLater
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"once after a delay", 0.5f, -2.0f, {0.5}},
        {"zero delay runs this frame's deferred phase", 0.0f, -2.0f, {0.25}},
        {"repeating", 0.5f, 0.5f, {0.5, 1.0, 1.5, 2.0}},
        {"period 0 is a single call", 0.75f, 0.0f, {0.75}},
        {"negative period schedules nothing", 0.5f, -1.0f, {}},
    };
    for (const Case& c : cases) {
        Engine::World w;
        Caller& k = w.CreateObject("K").AddComponent<Caller>();
        // Only exactly -2 selects CallLater. The -1 of the last case has to reach CallRepeating,
        // since a negative period is what that case tests.
        if (c.period == -2.0f) k.CallLater("Ping", c.delay);
        else k.CallRepeating("Ping", c.delay, c.period);
        // Eight frames of 0.25 end exactly at 2.0, so the repeating case still gets its fourth
        // call there. Each case has its own world, so its times count from zero.
        w.StepFrames(8, kFrame); // 2 s
        EXPECT_EQ(k.calls, c.expected) << c.what;
    }
}

TEST_F(DeferredCalls, EachRequestAddsASchedule) {
    caller.CallLater("Ping", 0.5f);
    caller.CallLater("Ping", 0.5f);
    // Due at 0.25 and 1.25 within the 1.5 s stepped; the two single requests are not merged and
    // both run at 0.5.
    caller.CallRepeating("Ping", 0.25f, 1.0f);
    world.StepFrames(6, kFrame);
    EXPECT_EQ(caller.calls, (std::vector<double>{0.25, 0.5, 0.5, 1.25}));
}

TEST_F(DeferredCalls, CancelRemovesAllOfTheComponentsOwnOnly) {
    Caller& other = world.CreateObject("Other").AddComponent<Caller>();
    caller.CallRepeating("Ping", 0.25f, 0.25f);
    caller.CallLater("Ping", 1.0f);
    other.CallLater("Ping", 1.0f);
    world.StepFrames(2, kFrame);
    // At 0.5 s this drops both the running repeat and the single call still waiting for 1.0, while
    // the other component's call for 1.0 stays.
    caller.CancelCalls();
    world.StepFrames(6, kFrame);
    EXPECT_EQ(caller.calls, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(other.calls, (std::vector<double>{1.0}));

    // Requests made after cancelling are honoured.
    caller.CallLater("Ping", 0.25f);
    world.Step(kFrame);
    EXPECT_EQ(caller.calls.size(), 3u);
}

TEST_F(DeferredCalls, ACalledMethodCanCancelItsOwnRepeat) {
    // Left alone, this repeat would ping eight times in the 2 s. The cancel arrives from inside a
    // deferred call, not from between two frames.
    caller.CallRepeating("Ping", 0.25f, 0.25f);
    caller.CallLater("StopAll", 0.75f);
    world.StepFrames(8, kFrame);
    // Both fall due at 0.75; the earlier request (the cancel) goes first.
    EXPECT_EQ(caller.calls, (std::vector<double>{0.25, 0.5}));
}

TEST_F(DeferredCalls, ZeroDelayRequestFromACallWaitsForTheNextFrame) {
    caller.CallLater("Again", 0.0f);
    // Each run asks for the next with zero delay, so exactly one run per frame gives 3.
    world.StepFrames(3, kFrame);
    EXPECT_EQ(caller.chained, 3);
}

TEST_F(DeferredCalls, ShortPeriodsCatchUpWithinAFrameButNeverSpin) {
    caller.CallRepeating("Ping", 0.0f, 0.125f);
    world.StepFrames(4, kFrame); // wakes at 0, 0.125, ..., 1.0
    EXPECT_EQ(caller.calls.size(), 9u);
    caller.CancelCalls();
    caller.calls.clear();
    // Adding 1e-30 to a time near 1.0 changes nothing in floating point, so the due time never
    // moves on. Catching up as above would loop forever; one call per frame is expected instead.
    caller.CallRepeating("Ping", 0.0f, 1e-30f);
    world.StepFrames(3, kFrame);
    EXPECT_EQ(caller.calls.size(), 3u);
}

TEST_F(DeferredCalls, UnknownOrArgumentMethodIsAnError) {
    Engine::LogCapture log;
    caller.CallLater("Pong", 0.1f);
    caller.CallLater("Takes", 0.1f);
    // Both requests are refused when they are made, before any frame is stepped: one name is
    // unknown, the other method needs an argument.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'Pong'"));
    EXPECT_EQ(world.GetScheduler().PendingCalls(), 0u);
}

TEST_F(DeferredCalls, DestroyedComponentIsNotCalled) {
    caller.CallLater("Ping", 0.5f);
    // The check goes through this handle because the plain reference must not be used once the
    // component is destroyed.
    Engine::Ref<Caller> handle = caller;
    world.Destroy(object);
    world.StepFrames(4, kFrame);
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(DeferredCalls, CallsGoOnWhileTheComponentIsDisabled) {
    caller.CallLater("Ping", 0.5f);
    caller.SetEnabled(false);
    world.StepFrames(2, kFrame);
    EXPECT_EQ(caller.calls.size(), 1u);
}

TEST_F(DeferredCalls, NamedByTheMethodItselfLikeByName) {
    struct Case {
        const char* what;
        // The method is a template argument, so it cannot be stored as table data; each case wraps
        // its whole request in a function instead.
        void (*ask)(Caller& k);
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"once", [](Caller& k) { k.CallLater<&Caller::Ping>(0.5f); }, {0.5}},
        {"repeating", [](Caller& k) { k.CallRepeating<&Caller::Ping>(0.5f, 0.75f); }, {0.5, 1.25, 2.0}},
        {"negative period", [](Caller& k) { k.CallRepeating<&Caller::Ping>(0.5f, -1.0f); }, {}},
        {"cancelled like any other", [](Caller& k) {
             k.CallLater<&Caller::Ping>(0.5f);
             k.CallLater<&Caller::StopAll>(0.25f);
         }, {}},
    };
    for (const Case& c : cases) {
        for (bool derived : {false, true}) {
            Engine::World w;
            Engine::SceneObject& o = w.CreateObject("K");
            // The request is made through a Caller reference in both rounds, but in the second the
            // object's real type has Ping only through its registered base.
            Caller& k = derived ? o.AddComponent<CoreTests::LaterCaller>() : o.AddComponent<Caller>();
            c.ask(k);
            w.StepFrames(8, kFrame); // 2 s
            EXPECT_EQ(k.calls, c.expected) << c.what << (derived ? " (inherited method)" : "");
        }
    }
}

TEST_F(DeferredCalls, AMethodThatIsNotRegisteredIsRefusedWithItsOwner) {
    Engine::LogCapture log;
    caller.CallLater<&Caller::NeverRegistered>(0.0f);
    EXPECT_EQ(world.GetScheduler().PendingCalls(), 0u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "later on Caller (CoreTests::Caller)"));
}

// The game never reaches run time with a method it cannot call later.
TEST(DeferredMethods, EveryMethodCodeCallsLaterIsRegistered) {
    // The test above puts this method on the list by naming it in a deferred call. It is
    // recognised by address and skipped, as it would fail the check on purpose.
    const Engine::Detail::DeferredMethod* onPurpose = &Engine::Detail::DeferredMethodOf<&Caller::NeverRegistered>::Get();
    const auto types = Engine::TypeRegistry::Instance().All();
    size_t checked = 0;
    for (const Engine::Detail::DeferredMethod* m : Engine::Detail::DeferredMethods()) {
        if (m == onPurpose) continue;
        bool found = false;
        // The method may be registered by any type, but it counts only if it takes no argument,
        // since a deferred call has none to pass.
        for (const Engine::TypeInfo* type : types)
            if (const Engine::MethodInfo* info = type->FindMethod(*m->memberType, m->member))
                found = found || info->arg == Engine::ArgKind::None;
        EXPECT_TRUE(found) << Engine::DemangledName(*m->memberType) << " is called later but no type registers it";
        ++checked;
    }
    // Without a lower bound the test would also pass on an empty list, having checked nothing.
    EXPECT_GE(checked, 15u) << "the game's own deferred calls are among them";
}

} // namespace
