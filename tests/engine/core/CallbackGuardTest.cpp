// Whatever a designer's or the game's callback throws, a missing reference
// or a thing that is no exception class at all, is logged with its owner and
// the frame goes on.
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace CoreTests {
// Offers one way of failing for each kind of callback tested below. The values thrown are plain
// ints, so a handler that catches only std::exception would let them through.
class Thrower : public Engine::Component {
public:
    int frames = 0;
    bool throwInFrame = false;
    Engine::SceneEvent m_onPoke;
    void Throw() { throw 42; } // no std::exception: the case the old copies missed
    void OnFrame() override {
        // Counted before the throw, so that a frame whose hook fails still shows in the count.
        ++frames;
        if (throwInFrame) Throw();
    }
    Engine::Routine Late() {
        // Suspends first, so that the throw comes from a routine being resumed and not from its
        // opening lines.
        co_await Engine::WaitSeconds(0.0f);
        Throw();
    }
    Engine::Routine Waits() {
        // The return type is spelled out because the body never returns; it would otherwise be
        // deduced as void, which is no condition.
        co_await Engine::WaitUntil([this]() -> bool { throw 7; });
    }
};
} // namespace CoreTests

// The wired call and CallLater find Throw by its registered name, so both cases depend on this
// registration.
NODRETH_COMPONENT(CoreTests::Thrower) {
    type.Field("m_onPoke", &CoreTests::Thrower::m_onPoke);
    type.Method("Throw", &CoreTests::Thrower::Throw);
}

namespace {

using CoreTests::Thrower;

TEST(CallbackGuard, EveryKindOfCallbackIsCaughtAndNamed) {
    struct Case {
        const char* what;
        std::function<void(Thrower&)> arm;
        const char* logged; // "<callback> of <owner> failed"
    };
    const Case cases[] = {
        {"frame hook", [](Thrower& t) { t.throwInFrame = true; }, "OnFrame of Thrower (CoreTests::Thrower) failed: unknown exception"},
        {"event handler", [](Thrower& t) {
             Engine::Event<void()> poke;
             // Raise calls the handler at once, inside arm, so the exception has to be stopped
             // within the event or it would end the test.
             poke.Add(&t, &Thrower::Throw);
             poke.Raise();
         }, "event handler of Thrower (CoreTests::Thrower) failed"},
        {"wired call", [](Thrower& t) {
             Engine::WiredCall call;
             call.target = Engine::Ref<Engine::Referable>(&t);
             call.method = t.Type()->FindMethod("Throw");
             t.m_onPoke.AddWired(call);
             t.m_onPoke.Invoke();
         }, "Throw of Thrower (CoreTests::Thrower) failed"},
        {"deferred call", [](Thrower& t) { t.CallLater("Throw", 0.0f); }, "Throw of Thrower (CoreTests::Thrower) failed"},
        {"routine", [](Thrower& t) { t.StartRoutine(t.Late()); }, "routine of Thrower (CoreTests::Thrower) failed"},
        {"routine condition", [](Thrower& t) { t.StartRoutine(t.Waits()); }, "routine condition of Thrower (CoreTests::Thrower) failed"},
        {"queued service notification", [](Thrower& t) { t.GetWorld().Service<Engine::MainThreadQueue>().Post([] { throw 3; }); },
         "A queued service notification failed: unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case keeps frame counts and leftover callbacks from carrying
        // over.
        Engine::World world;
        Thrower& t = world.CreateObject("Thrower").AddComponent<Thrower>();
        Engine::LogCapture log;
        world.Step(0.02f);
        c.arm(t);
        world.StepFrames(3, 0.02f);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.logged)) << (log.Lines().empty() ? "nothing logged" : log.Lines()[0].text);
        // One frame before arming and three after. In the frame hook case the hook throws in each
        // of those three and must still be called again, so a failure doesn't switch the component
        // off.
        EXPECT_EQ(t.frames, 4) << "the frames went on";
    }
}

} // namespace
