// The interaction sandbox, headless.
//
// BM_InteractionFrame: one frame with everything live — the look ray checking
// ten times a second, the prompt, the typewriter, the message panel's timer,
// the reaction groups, the inventory and the trigger volume — while a finger
// walks the player up and down the first room and a tap on the prompt every
// second opens and closes the door. BM_InteractionFrameEngineOnly is the same
// scene with every gameplay component off; the difference is the game code.
// Target: under 50 us.
//
// BM_LookCheck / BM_RawRay: the look check in a level of 500 interactable
// crates against a raw ray cast of the same 2 units in the same world.
// Target: the look check within 1.1x the raw cast.
#include "bench/support/Sandbox.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "game/interaction/InteractableNormal.h"
#include "game/interaction/RayToInteract.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using BenchSupport::kFrame;
using BenchSupport::Phase;
using BenchSupport::Push;

struct Sandbox : BenchSupport::SceneSandbox {
    bool loaded = false;
    int frame = 0;

    explicit Sandbox(bool gameLive) {
        loaded = Load("InteractionSandbox", gameLive);
        if (!loaded) return;
        world.StepFrames(45, kFrame); // settle, and the look ray's first second
    }

    void Frame() {
        // Four seconds towards the door and four back, thumb down the whole way.
        const int leg = frame % 240;
        if (leg == 0) {
            Push(Phase::Down, 1, 320.0f, 300.0f);
            Push(Phase::Move, 1, 320.0f, 410.0f);
        } else if (leg == 120) {
            Push(Phase::Move, 1, 320.0f, 190.0f);
        } else if (leg == 239) {
            Push(Phase::Up, 1, 320.0f, 190.0f);
        }
        if (frame % 30 == 15) {
            if (Engine::SceneObject* prompt = world.FindByName("Interact").TryGet())
                if (prompt->ActiveSelf()) prompt->FindComponent<Engine::Button>()->Press();
        }
        ++frame;
        world.Step(kFrame);
    }
};

void RunFrames(benchmark::State& state, bool gameLive) {
    Sandbox sandbox(gameLive);
    if (!sandbox.loaded) {
        state.SkipWithError("InteractionSandbox did not load (run from the source folder)");
        return;
    }
    for (auto _ : state) sandbox.Frame();
    state.counters["frames"] = static_cast<double>(sandbox.frame);
}

void BM_InteractionFrame(benchmark::State& state) {
    RunFrames(state, true);
    state.SetLabel("everything live");
}
BENCHMARK(BM_InteractionFrame)->Unit(benchmark::kMicrosecond);

void BM_InteractionFrameEngineOnly(benchmark::State& state) {
    RunFrames(state, false);
    state.SetLabel("gameplay components off; the difference to the live frame is the game code");
}
BENCHMARK(BM_InteractionFrameEngineOnly)->Unit(benchmark::kMicrosecond);

// 500 crates in a 25 x 20 grid, one unit apart, each an interactable; the eye
// looks along a row, so every cast hits a crate 1.5 units ahead.
struct Warehouse {
    Engine::World world;
    Systems::Interaction::RayToInteract* ray = nullptr;
    const Engine::MethodInfo* check = nullptr;
    Engine::Transform* eye = nullptr;

    Warehouse() {
        for (int i = 0; i < 500; ++i) {
            auto& crate = world.CreateObject("Crate" + std::to_string(i));
            crate.GetTransform().SetPosition({static_cast<float>(i % 25) * 1.0f, 1.0f, 1.5f + static_cast<float>(i / 25) * 1.0f});
            auto& box = crate.AddComponent<Engine::BoxCollider>();
            box.m_size = {0.5f, 0.5f, 0.5f};
            box.Refresh();
            crate.AddComponent<Systems::Interaction::Interactables::InteractableNormal>();
        }
        auto& eyeObject = world.CreateObject("Eye");
        eye = &eyeObject.GetTransform();
        ray = &eyeObject.AddComponent<Systems::Interaction::RayToInteract>();
        check = Engine::TypeRegistry::Instance().Find<Systems::Interaction::RayToInteract>()->FindMethod("CheckForInteract");
        // The origin field is private designer data: set it as the scene loader does.
        const auto* field = Engine::TypeRegistry::Instance().Find<Systems::Interaction::RayToInteract>()->FindField("m_rayOrigin");
        field->type->setRef(field->address(*ray), eye);
        world.StepFrames(2, kFrame);
    }
    // Each call looks down another row, so the prompt is rewired every time.
    void MoveEye(int i) { eye->SetPosition({static_cast<float>(i % 25) * 1.0f, 1.0f, 0.0f}); }
};

void BM_LookCheck(benchmark::State& state) {
    Warehouse w;
    int i = 0;
    for (auto _ : state) {
        w.MoveEye(++i);
        w.check->invoke(*w.ray, Engine::Argument::None());
    }
}
BENCHMARK(BM_LookCheck)->Unit(benchmark::kNanosecond);

void BM_RawRay(benchmark::State& state) {
    Warehouse w;
    int i = 0;
    Engine::RaycastHit hit;
    for (auto _ : state) {
        w.MoveEye(++i);
        benchmark::DoNotOptimize(Engine::Physics::Raycast(w.eye->Position(), w.eye->Forward(), 2.0f, hit));
    }
}
BENCHMARK(BM_RawRay)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
