// Monsters hunting the player over the 16-room level's navigation mesh:
// one frame with N pursuers renewing their destination every frame, as the
// hunt does, while the player walks a loop through the rooms. The per-monster
// cost must stay flat as N grows (the agent replans only when the player has
// moved far enough).
#include "bench/SixteenRooms.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/encounters/NodrethSpawner.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Bench::kRoom;
using Engine::Vector3;

template <class V>
void SetField(Engine::Component& c, const char* name, V value) {
    *static_cast<V*>(c.Type()->FindField(name)->address(c)) = std::move(value);
}

struct Hunt {
    Bench::Level level;
    std::shared_ptr<Engine::AnimatorController> controller = std::make_shared<Engine::AnimatorController>();
    Engine::SceneObject* player = nullptr;
    float walked = 0.0f;

    explicit Hunt(int monsters) {
        std::string error;
        controller->Read(nlohmann::json::parse(R"({"parameters": [{"name": "walking", "type": "Bool"}],
            "states": [{"name": "Idle", "length": 1, "loop": true}]})"),
                         error);
        level.world.Service<Engine::NavigationWorld>().Build();
        player = &level.world.CreateObject("Player");
        player->SetTag("Player");
        player->GetTransform().SetPosition(PlayerAt(0.0f));
        for (int i = 0; i < monsters; ++i) {
            Engine::SceneObject& m = level.world.CreateObject("Nodreth");
            m.SetActive(false);
            m.GetTransform().SetPosition({(i % 4) * kRoom + 4.0f, 0.0f, (i / 4 % 4) * kRoom + 1.5f});
            auto& body = m.AddComponent<Engine::SkinnedMeshRenderer>();
            auto& agent = m.AddComponent<Engine::NavigationAgent>();
            agent.SetEnabled(false);
            auto& animator = m.AddComponent<Engine::Animator>();
            animator.controller = Engine::Ref<Engine::AnimatorController>(controller.get());
            auto& spawner = m.AddComponent<Systems::Nodreth::NodrethSpawner>();
            SetField(spawner, "m_meshRenderer", Engine::Ref<Engine::SkinnedMeshRenderer>(body));
            SetField(spawner, "m_agent", Engine::Ref<Engine::NavigationAgent>(agent));
            SetField(spawner, "m_animator", Engine::Ref<Engine::Animator>(animator));
            SetField(spawner, "m_timeToDisappear", 1e6f);
            m.SetActive(true);
            spawner.StartFollowPlayer();
        }
        level.world.Step(1.0f / 30.0f);
    }

    // A loop round the middle rooms' doorways at walking pace.
    static Vector3 PlayerAt(float t) {
        const float a = t * 0.12f;
        return {2.0f * kRoom + std::cos(a) * kRoom, 0.0f, 2.0f * kRoom + std::sin(a) * kRoom};
    }
};

void BM_PursuitFrame(benchmark::State& state) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
    const int monsters = static_cast<int>(state.range(0));
    Hunt hunt(monsters);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 30.0f;
        hunt.player->GetTransform().SetPosition(Hunt::PlayerAt(t));
        hunt.level.world.Step(1.0f / 30.0f);
    }
    state.counters["monsters"] = monsters;
    // Seconds of frame per monster (the level's own physics step included).
    state.counters["per_monster"] =
        benchmark::Counter(static_cast<double>(monsters) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PursuitFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
