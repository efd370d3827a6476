// Multicast events and SceneEvents: order, duplicates, removal, snapshots,
// destroyed subscribers, wired calls.
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Subscriptions.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CoreTests {

// Handlers append here in the order they run, so comparing the whole list checks order, duplicates
// and omissions at once. A test that raises more than once clears it in between.
std::vector<std::string> g_heard;

// Hear is subscribed from code and needs no registration; the Wired methods are looked up by name
// and are registered below. WiredFloat writes tenths as a whole number, so 0.5 is heard as "5".
class Listener : public Engine::Component {
public:
    std::string label;
    void Hear(int value) { g_heard.push_back(label + std::to_string(value)); }
    void Wired() { g_heard.push_back(label + ":wired"); }
    void WiredFloat(float value) { g_heard.push_back(label + ":" + std::to_string(static_cast<int>(value * 10))); }
    void WiredText(std::string text) { g_heard.push_back(label + ":" + text); }
};

// A class-wide event, as the game's managers declare them.
class Announcer {
public:
    using Announcement = void(int);
    // Being static, it outlives the world of each test, and whatever is still subscribed would
    // carry over into the next one. The fixture's TearDown clears it for that reason.
    static inline Engine::Event<Announcement> OnAnnounce;
};

// Subscribes in OnEnabled and leaves nothing to undo by hand: to a
// class-wide event, and to an event of another component that may go first.
class Subscriber : public Engine::Component {
public:
    std::string label;
    Engine::Event<void(int)>* source = nullptr;
    // Given its owner, this set is emptied when the component is disabled. The one below has no
    // owner and lets go only when the component is destroyed.
    Engine::Subscriptions subscriptions{this};
    Engine::Subscriptions forLife; // kept across disables
    void Hear(int value) { g_heard.push_back(label + std::to_string(value)); }
    // Runs on every enable, so it adds a fresh subscription each time; only the removal on disable
    // keeps them from piling up. The first run comes before a test can set source, hence the null
    // check.
    void OnEnabled() override {
        subscriptions.Add<&Subscriber::Hear>(Announcer::OnAnnounce, this);
        if (source) subscriptions.Add(*source, this, &Subscriber::Hear);
    }
};

class Source : public Engine::Component {
public:
    Engine::Event<void(int)> changed;
};

} // namespace CoreTests

NODRETH_COMPONENT(CoreTests::Listener) {
    type.Method("Wired", &CoreTests::Listener::Wired);
    type.Method("WiredFloat", &CoreTests::Listener::WiredFloat);
    type.Method("WiredText", &CoreTests::Listener::WiredText);
}

namespace {

using CoreTests::g_heard;
using CoreTests::Listener;
using Strings = std::vector<std::string>;

class Events : public ::testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }
    void TearDown() override { CoreTests::Announcer::OnAnnounce.Clear(); }
    Listener& Make(const std::string& label) {
        Listener& l = world.CreateObject(label).AddComponent<Listener>();
        l.label = label;
        return l;
    }
    Engine::World world;
};

TEST_F(Events, SubscriptionOrderDuplicatesAndRemovalOfTheLastMatch) {
    Engine::Event<void(int)> event;
    event.Raise(1); // nothing subscribed: nothing happens
    Listener& a = Make("a");
    Listener& b = Make("b");
    event.Add(&a, &Listener::Hear);
    event.Add(&b, &Listener::Hear);
    event.Add(&a, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(g_heard, (Strings{"a1", "b1", "a1"}));

    g_heard.clear();
    // Which one goes shows in the order left behind: taking the first a would give b2, a2 instead
    // of a2, b2.
    event.Remove(&a, &Listener::Hear); // the last a, not the first
    event.Raise(2);
    EXPECT_EQ(g_heard, (Strings{"a2", "b2"}));

    g_heard.clear();
    event.Remove(&b, &Listener::Hear);
    event.Remove(&b, &Listener::Hear); // nothing left to match: no effect
    event.Remove(&a, &Listener::Hear);
    event.Raise(3);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(Events, HandlerFixedAtCompileTimeBehavesTheSame) {
    Engine::Event<void(int)> event;
    Listener& a = Make("a");
    Listener& b = Make("b");
    event.Add<&Listener::Hear>(&a);
    event.Add(&b, &Listener::Hear);
    event.Add<&Listener::Hear>(&a);
    // The list is a, b, a, with both a entries fixed at compile time. This call matches neither,
    // and the next removes the last of them, leaving a1, b1.
    event.Remove(&a, &Listener::Hear); // a runtime removal does not take a fixed one
    event.Remove<&Listener::Hear>(&a);
    event.Raise(1);
    EXPECT_EQ(g_heard, (Strings{"a1", "b1"}));
    world.Destroy(a.Object());
    g_heard.clear();
    event.Raise(2);
    EXPECT_EQ(g_heard, (Strings{"b2"}));
}

TEST_F(Events, ChangesDuringARaiseApplyFromTheNextRaise) {
    Engine::Event<void(int)> event;
    Listener& late = Make("late");
    Listener& victim = Make("victim");
    // Declared ahead of the handler, which captures it by reference: the handle exists only once
    // Add has returned, yet the handler needs it to remove itself.
    Engine::Event<void(int)>::Handle self = 0;
    self = event.Add([&](int v) {
        g_heard.push_back("first" + std::to_string(v));
        event.Add(&late, &Listener::Hear);
        event.Remove(&victim, &Listener::Hear);
        event.Remove(self);
    });
    event.Add(&victim, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(g_heard, (Strings{"first1", "victim1"})) << "the raise runs over the list as it began";
    g_heard.clear();
    event.Raise(2);
    EXPECT_EQ(g_heard, (Strings{"late2"}));
}

TEST_F(Events, DestroyedSubscriberIsSkipped) {
    Engine::Event<void(int)> event;
    Listener& a = Make("a");
    Listener& b = Make("b");
    event.Add(&a, &Listener::Hear);
    // The second argument ties the lambda to b, so it is skipped along with b's own method
    // although it never touches b.
    event.Add([](int v) { g_heard.push_back("fn" + std::to_string(v)); }, &b);
    event.Add(&b, &Listener::Hear);
    // No frame is stepped before the raise, so the subscriber has to count as gone as soon as it
    // is destroyed.
    world.Destroy(b.Object());
    event.Raise(7);
    EXPECT_EQ(g_heard, (Strings{"a7"}));
}

TEST_F(Events, FailingHandlerIsLoggedAndTheRestRun) {
    Engine::LogCapture log;
    Engine::Event<void(int)> event;
    Listener& a = Make("a");
    Engine::Ref<Listener> gone = Make("gone");
    world.Destroy(gone.TryGet()->Object());
    // The handler belongs to a, which is alive, so it does run and fails inside on the destroyed
    // listener. The log names the owner, a, not the object that was missing.
    event.Add([&](int) { gone->Wired(); }, &a);
    event.Add(&a, &Listener::Hear);
    event.Raise(4);
    EXPECT_EQ(g_heard, (Strings{"a4"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "event handler of a ("));
}

TEST_F(Events, ClassWideEventKeepsSubscribersAcrossRaises) {
    Listener& a = Make("a");
    CoreTests::Announcer::OnAnnounce.Add(&a, &Listener::Hear);
    CoreTests::Announcer::OnAnnounce.Raise(1);
    CoreTests::Announcer::OnAnnounce(2);
    EXPECT_EQ(g_heard, (Strings{"a1", "a2"}));
}

TEST_F(Events, SubscriptionsLeaveOnDisableAndOnlyTheirOwn) {
    using CoreTests::Announcer;
    struct Case {
        const char* what;
        void (*leave)(Engine::World& world, CoreTests::Subscriber& s, CoreTests::Source& source);
        bool subscriberGone;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](Engine::World&, CoreTests::Subscriber& s, CoreTests::Source&) { s.SetEnabled(false); }, false},
        {"object deactivated", [](Engine::World&, CoreTests::Subscriber& s, CoreTests::Source&) { s.Object().SetActive(false); }, false},
        {"object destroyed", [](Engine::World& w, CoreTests::Subscriber& s, CoreTests::Source&) { w.Destroy(s.Object()); }, true},
        {"source destroyed first, then disabled",
         [](Engine::World& w, CoreTests::Subscriber& s, CoreTests::Source& source) {
             // On the disable that follows, the subscriptions still hold an entry for an event
             // whose component has already been destroyed.
             w.Destroy(source.Object());
             s.SetEnabled(false);
         },
         false},
    };
    for (const Case& c : cases) {
        Engine::World w;
        g_heard.clear();
        auto& source = w.CreateObject("Source").AddComponent<CoreTests::Source>();
        Listener& other = w.CreateObject("other").AddComponent<Listener>();
        other.label = "other";
        Announcer::OnAnnounce.Add(&other, &Listener::Hear);
        auto& s = w.CreateObject("S").AddComponent<CoreTests::Subscriber>(); // enabled before it knows the source
        s.label = "s";
        // Turning it off and on runs OnEnabled again, now with source set. The subscription from
        // the first enable is dropped on the way, so s ends up on the class-wide event once from
        // OnEnabled, not twice.
        s.SetEnabled(false);
        s.source = &source.changed;
        s.SetEnabled(true);
        s.forLife.Add<&CoreTests::Subscriber::Hear>(Announcer::OnAnnounce, &s);
        Announcer::OnAnnounce.Add(&s, &CoreTests::Subscriber::Hear); // by hand: not the Subscriptions' to take
        // Four in total: other, and s three times (on enable, for life, by hand). That is why s1
        // is heard three times below.
        const size_t before = Announcer::OnAnnounce.Count();
        Announcer::OnAnnounce.Raise(1);
        source.changed.Raise(2);
        EXPECT_EQ(g_heard, (Strings{"other1", "s1", "s1", "s1", "s2"})) << c.what;

        // Leaving by disable takes one of the four, so 3 remain. Destruction takes two; the one
        // added by hand stays in the count but is skipped when raised, so only other3 is heard.
        c.leave(w, s, source);
        // Left: the one taken on enable; once destroyed, the one for life too.
        EXPECT_EQ(Announcer::OnAnnounce.Count(), before - (c.subscriberGone ? 2 : 1)) << c.what;
        g_heard.clear();
        Announcer::OnAnnounce.Raise(3);
        const Strings expected = c.subscriberGone ? Strings{"other3"} : Strings{"other3", "s3", "s3"};
        EXPECT_EQ(g_heard, expected) << c.what;
        // The entries left belong to components of this case's world, which ends with the loop
        // body; TearDown would come only after the last case.
        Announcer::OnAnnounce.Clear();
    }
}

TEST_F(Events, SubscriptionsJoinAgainOnEnableAndForLifeOnesLeaveWithTheComponent) {
    using CoreTests::Announcer;
    auto& s = world.CreateObject("S").AddComponent<CoreTests::Subscriber>();
    s.label = "s";
    s.forLife.Add<&CoreTests::Subscriber::Hear>(Announcer::OnAnnounce, &s);
    // If disabling left its subscription behind, three rounds would end with five entries instead
    // of two.
    for (int round = 0; round < 3; ++round) {
        s.SetEnabled(false);
        s.SetEnabled(true);
    }
    EXPECT_EQ(Announcer::OnAnnounce.Count(), 2u) << "one from OnEnabled, one for life: no pile-up";
    world.Destroy(s.Object());
    EXPECT_EQ(Announcer::OnAnnounce.Count(), 0u);
    // Subscriptions that outlive their event leave nothing behind either.
    Engine::Subscriptions held;
    {
        Engine::Event<void(int)> shortLived;
        Listener& a = Make("a");
        // The event ends with this block while held still lists it, so the Clear below works on a
        // subscription whose event no longer exists.
        held.Add(shortLived, &a, &Listener::Hear);
    }
    held.Clear();
    EXPECT_EQ(held.Count(), 0u);
}

// Builds by hand the link a designer would make. The name must be one registered above for the
// lookup to find it, and no argument is fixed unless the test sets one afterwards.
Engine::WiredCall Wire(Listener& target, const char* method) {
    Engine::WiredCall call;
    call.target = Engine::Ref<Engine::Referable>(&target);
    call.method = target.Type()->FindMethod(method);
    return call;
}

TEST_F(Events, SceneEventRunsWiredCallsInOrderThenCodeListeners) {
    Engine::SceneEvent event;
    event.Invoke(); // nothing wired: nothing happens
    Listener& a = Make("a");
    Listener& b = Make("b");
    event.AddWired(Wire(b, "Wired"));
    event.AddWired(Wire(a, "Wired"));
    event.AddWired(Wire(b, "Wired"));
    // Code listeners run after all wired calls, whatever the order of adding. Wired calls keep
    // their own order, and b is wired twice to show that duplicates count.
    event.AddListener([] { g_heard.push_back("code"); });
    event.Invoke();
    EXPECT_EQ(g_heard, (Strings{"b:wired", "a:wired", "b:wired", "code"}));

    // A button's code drops its own listeners; the designer's wiring stays.
    g_heard.clear();
    event.RemoveAllListeners();
    EXPECT_EQ(event.ListenerCount(), 0u);
    event.Invoke();
    EXPECT_EQ(g_heard, (Strings{"b:wired", "a:wired", "b:wired"}));

    // A wired target that went with its scene is skipped.
    g_heard.clear();
    // Both of b's wired calls fall silent with it, and a's, which stood between them, still runs.
    world.Destroy(b.Object());
    event.Invoke();
    EXPECT_EQ(g_heard, (Strings{"a:wired"}));
}

TEST_F(Events, SceneEventWithAValuePassesItUnlessTheWiringFixesOne) {
    Engine::SceneEventFloat slider;
    Listener& a = Make("a");
    slider.AddWired(Wire(a, "WiredFloat"));
    Engine::WiredCall fixed = Wire(a, "WiredFloat");
    fixed.hasFixedArgument = true;
    fixed.fixed = Engine::Argument::Float(0.9f);
    slider.AddWired(fixed);
    // A fixed argument replaces the event's value altogether, so even a method taking text can be
    // wired to a float event. Of the three wired calls only the first receives the 0.5.
    Engine::WiredCall text = Wire(a, "WiredText");
    text.hasFixedArgument = true;
    text.fixed = Engine::Argument::String("hi");
    slider.AddWired(text);
    float heard = 0.0f;
    slider.AddListener([&](float v) { heard = v; });
    slider.Invoke(0.5f);
    EXPECT_EQ(g_heard, (Strings{"a:5", "a:9", "a:hi"}));
    EXPECT_FLOAT_EQ(heard, 0.5f);
}

} // namespace
