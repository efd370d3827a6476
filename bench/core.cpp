// Costs of the engine core's per-frame work: hook dispatch, routines,
// deferred calls and events, each beside the floor it is judged against
// (a plain virtual-call loop, calls through std::function) in the same run.
#include "bench/support/AllocationCounter.h" // so that a raise can show it allocates nothing
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace BenchCore {

long g_sink = 0;

class Ticking : public Engine::Component {
public:
    long count = 0;
    void OnFrame() override { ++count; }
};
// Four types that differ only in what they touch, for the mixed dispatch.
class TickA : public Engine::Component {
public:
    long n = 0;
    void OnFrame() override { ++n; }
};
class TickB : public Engine::Component {
public:
    long n = 0;
    void OnFrame() override { n += 2; }
};
class TickC : public Engine::Component {
public:
    long n = 0;
    void OnFrame() override { n += 3; }
};
class TickD : public Engine::Component {
public:
    long n = 0;
    void OnFrame() override { n += 4; }
};

class Host : public Engine::Component {
public:
    long pings = 0;
    void Ping() { ++pings; }
};

class Subscriber : public Engine::Component {
public:
    long heard = 0;
    void Hear(int v) { heard += v; }
};

// Raises an event from its frame hook, as managers do.
class Raiser : public Engine::Component {
public:
    Engine::Event<void(int)>* event = nullptr;
    int raises = 0;
    void OnFrame() override {
        for (int i = 0; i < raises; ++i) event->Raise(i);
    }
};

// Destroys the objects it is given from its frame hook, as gameplay does.
class Doomer : public Engine::Component {
public:
    std::vector<Engine::SceneObject*> doomed;
    void OnFrame() override {
        for (Engine::SceneObject* o : doomed) GetWorld().Destroy(*o);
        doomed.clear();
    }
};

// Brings a level's worth of objects to life in its frame hook, after the
// first-frame step (as a scene loaded mid-frame does), then destroys every
// other one in the same frame: they go while still queued for a first frame.
class Spawner : public Engine::Component {
public:
    int count = 0;
    void OnFrame() override {
        if (count == 0) return;
        std::vector<Engine::SceneObject*> made;
        for (int i = 0; i < count; ++i) {
            Engine::SceneObject& o = GetWorld().CreateObject("Spawned");
            o.AddComponent<Ticking>();
            made.push_back(&o);
        }
        for (size_t i = 0; i < made.size(); i += 2) GetWorld().Destroy(*made[i]);
        count = 0;
    }
};

} // namespace BenchCore

NODRETH_COMPONENT(BenchCore::Host) { type.Method("Ping", &BenchCore::Host::Ping); }

namespace {

using namespace BenchCore;
constexpr float kFrame = 1.0f / 30.0f;

Engine::Routine EveryFrame() {
    for (;;) co_await Engine::NextFrame();
}
Engine::Routine Sleeps() {
    for (;;) co_await Engine::WaitSeconds(1.0e9f);
}
Engine::Routine EveryTick(float seconds) {
    for (;;) co_await Engine::WaitSeconds(seconds);
}

void PerItem(benchmark::State& state, double items) {
    state.counters["per_item"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// ---- Floors -------------------------------------------------------------------

void BM_Floor_VirtualCalls10k(benchmark::State& state) {
    Engine::World world;
    std::vector<Engine::Component*> components;
    for (int i = 0; i < 10000; ++i) components.push_back(&world.CreateObject("T").AddComponent<Ticking>());
    for (auto _ : state) {
        for (Engine::Component* c : components) c->OnFrame();
        benchmark::ClobberMemory();
    }
    PerItem(state, 10000);
}
BENCHMARK(BM_Floor_VirtualCalls10k);

void BM_Floor_StdFunction100(benchmark::State& state) {
    Engine::World world;
    std::vector<std::function<void(int)>> calls;
    for (int i = 0; i < 100; ++i) {
        Subscriber* s = &world.CreateObject("S").AddComponent<Subscriber>();
        calls.emplace_back([s](int v) { s->Hear(v); });
    }
    int v = 0;
    for (auto _ : state) {
        ++v;
        for (const auto& f : calls) f(v);
        benchmark::ClobberMemory();
    }
    PerItem(state, 100);
}
BENCHMARK(BM_Floor_StdFunction100);

// A layer with nothing to do: the frame still walks it at every step.
struct IdleService final : Engine::WorldService {
    explicit IdleService(Engine::World&) {}
};

void BM_EmptyFrame(benchmark::State& state) {
    Engine::World world;
    world.Service<IdleService>();
    world.CreateObject("Nothing");
    const long before = BenchSupport::Allocations();
    for (auto _ : state) world.Step(kFrame);
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchSupport::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EmptyFrame);

// ---- Per-frame hooks ---------------------------------------------------------------

void BM_FrameHooks10k_OneType(benchmark::State& state) {
    Engine::World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("T").AddComponent<Ticking>();
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    PerItem(state, 10000);
}
BENCHMARK(BM_FrameHooks10k_OneType);

void BM_FrameHooks10k_FourTypes(benchmark::State& state) {
    Engine::World world;
    for (int i = 0; i < 10000; ++i) {
        Engine::SceneObject& o = world.CreateObject("T");
        switch (i % 4) {
        case 0: o.AddComponent<TickA>(); break;
        case 1: o.AddComponent<TickB>(); break;
        case 2: o.AddComponent<TickC>(); break;
        default: o.AddComponent<TickD>(); break;
        }
    }
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    PerItem(state, 10000);
}
BENCHMARK(BM_FrameHooks10k_FourTypes);

// ---- Routines ----------------------------------------------------------------------

void BM_Routines10k_ResumedEveryFrame(benchmark::State& state) {
    Engine::World world;
    for (int h = 0; h < 100; ++h) {
        Host& host = world.CreateObject("H").AddComponent<Host>();
        for (int i = 0; i < 100; ++i) host.StartRoutine(EveryFrame());
    }
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    PerItem(state, 10000);
}
BENCHMARK(BM_Routines10k_ResumedEveryFrame);

// Whole frame, with `n` routines asleep on time and none due.
void BM_RoutinesWaiting_NoneDue(benchmark::State& state) {
    Engine::World world;
    Host& host = world.CreateObject("H").AddComponent<Host>();
    for (int64_t i = 0; i < state.range(0); ++i) host.StartRoutine(Sleeps());
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_RoutinesWaiting_NoneDue)->Arg(10)->Arg(10000);

void BM_Routines10k_AllDueAtOnce(benchmark::State& state) {
    Engine::World world;
    const float tick = 0.05f;
    for (int h = 0; h < 100; ++h) {
        Host& host = world.CreateObject("H").AddComponent<Host>();
        for (int i = 0; i < 100; ++i) host.StartRoutine(EveryTick(tick));
    }
    world.Step(tick);
    for (auto _ : state) world.Step(tick); // every one wakes from the time queue and sleeps again
    PerItem(state, 10000);
}
BENCHMARK(BM_Routines10k_AllDueAtOnce);

// ---- Deferred calls -------------------------------------------------------------------

void BM_DeferredCalls_NoneDue(benchmark::State& state) {
    Engine::World world;
    Host& host = world.CreateObject("H").AddComponent<Host>();
    for (int64_t i = 0; i < state.range(0); ++i) host.CallLater("Ping", 1.0e9f);
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_DeferredCalls_NoneDue)->Arg(10)->Arg(10000);

// ---- Events -----------------------------------------------------------------------------

void BM_Event100Subscribers(benchmark::State& state) {
    Engine::World world;
    Engine::Event<void(int)> event;
    for (int i = 0; i < 100; ++i) event.Add(&world.CreateObject("S").AddComponent<Subscriber>(), &Subscriber::Hear);
    int v = 0;
    const long before = BenchSupport::Allocations();
    for (auto _ : state) {
        event.Raise(++v);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_raise"] =
        static_cast<double>(BenchSupport::Allocations() - before) / static_cast<double>(state.iterations());
    PerItem(state, 100);
}
BENCHMARK(BM_Event100Subscribers);

// The same with the handler fixed at compile time (Add<&C::M>).
void BM_Event100Subscribers_FixedMethod(benchmark::State& state) {
    Engine::World world;
    Engine::Event<void(int)> event;
    for (int i = 0; i < 100; ++i) event.Add<&Subscriber::Hear>(&world.CreateObject("S").AddComponent<Subscriber>());
    int v = 0;
    for (auto _ : state) {
        event.Raise(++v);
        benchmark::ClobberMemory();
    }
    PerItem(state, 100);
}
BENCHMARK(BM_Event100Subscribers_FixedMethod);

// ---- Destruction ---------------------------------------------------------------------------

// A 2,000-object scene (500 roots with three children each, a component on
// every object) built, then unloaded; only the unload is timed.
void BM_UnloadScene2000(benchmark::State& state) {
    Engine::World world;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Scene& scene = world.CreateScene("Level");
        for (int i = 0; i < 500; ++i) {
            Engine::SceneObject& root = world.CreateObject("Root", nullptr, &scene);
            root.AddComponent<Ticking>();
            for (int c = 0; c < 3; ++c) world.CreateObject("Child", &root.GetTransform()).AddComponent<Ticking>();
        }
        world.Step(kFrame); // played a frame: first frames out of the way
        state.ResumeTiming();
        world.UnloadScene(scene);
    }
    PerItem(state, 2000);
}
BENCHMARK(BM_UnloadScene2000);

// 1,000 of a 2,000-object scene destroyed during one frame (every other
// root, children and all), gone at its end; only that frame is timed.
void BM_DestroyHalfInOneFrame(benchmark::State& state) {
    Engine::World world;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Scene& scene = world.CreateScene("Level");
        Doomer& doomer = world.CreateObject("Doomer", nullptr, &scene).AddComponent<Doomer>();
        std::vector<Engine::SceneObject*> doomed;
        for (int i = 0; i < 500; ++i) {
            Engine::SceneObject& root = world.CreateObject("Root", nullptr, &scene);
            if (i % 2 == 0) doomed.push_back(&root);
            for (int c = 0; c < 3; ++c) world.CreateObject("Child", &root.GetTransform()).AddComponent<Host>();
        }
        world.Step(kFrame); // first frames out of the way
        state.ResumeTiming();
        doomer.doomed.swap(doomed);
        world.Step(kFrame);
        state.PauseTiming();
        world.UnloadScene(scene);
        state.ResumeTiming();
    }
    PerItem(state, 1000);
}
BENCHMARK(BM_DestroyHalfInOneFrame);

// N objects made and half of them destroyed in one frame, before any has had
// its first frame; per object made. Flat across N when nothing is quadratic.
void BM_DestroyRightAfterLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Engine::World>();
        Engine::Scene& scene = world->CreateScene("Level");
        Spawner& spawner = world->CreateObject("Spawner", nullptr, &scene).AddComponent<Spawner>();
        world->Step(kFrame);
        spawner.count = n;
        state.ResumeTiming();
        world->Step(kFrame);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    PerItem(state, n);
}
BENCHMARK(BM_DestroyRightAfterLoad)->Arg(1000)->Arg(4000);

// A root with N-1 children in a scene of 2N objects kept across loads; per
// object moved. Flat across N when nothing is quadratic.
void BM_KeepAcrossLoads(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Engine::World>();
        Engine::Scene& scene = world->CreateScene("Level");
        for (int i = 0; i < n; ++i) world->CreateObject("Other", nullptr, &scene);
        Engine::SceneObject& root = world->CreateObject("Keeper", nullptr, &scene);
        for (int i = 1; i < n; ++i) world->CreateObject("Kept", &root.GetTransform());
        state.ResumeTiming();
        world->KeepAcrossLoads(root);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    PerItem(state, n);
}
BENCHMARK(BM_KeepAcrossLoads)->Arg(1000)->Arg(4000);

// ---- A mixed frame ------------------------------------------------------------------------

void BM_MixedFrame(benchmark::State& state) {
    Engine::World world;
    for (int i = 0; i < 2000; ++i) world.CreateObject("T").AddComponent<Ticking>();
    for (int h = 0; h < 5; ++h) {
        Host& host = world.CreateObject("H").AddComponent<Host>();
        for (int i = 0; i < 100; ++i) host.StartRoutine(EveryFrame());
    }
    Engine::Event<void(int)> event;
    for (int i = 0; i < 5; ++i) event.Add(&world.CreateObject("S").AddComponent<Subscriber>(), &Subscriber::Hear);
    Raiser& raiser = world.CreateObject("R").AddComponent<Raiser>();
    raiser.event = &event;
    raiser.raises = 200;
    world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_MixedFrame);

} // namespace

BENCHMARK_MAIN();
