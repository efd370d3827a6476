// Costs of the player's sounds as a walk makes them: one footstep (ground ray,
// surface lookup, clip draw and start) and one pooled one-shot over a busy pool.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/first_person/ClipCollectionWithSurfaceMaterial.h"
#include "game/first_person/PlayerFeetSound.h"
#include "game/first_person/ScriptableSurfaceMaterial.h"
#include "game/first_person/SurfaceMaterial.h"
#include "game/shared/AudioManager.h"
#include "game/shared/ClipCollection.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::Ref;

// Every clip is 4,000 equal samples at 8,000 a second in one channel: half a second of sound made
// in memory, with no file to read.
std::shared_ptr<AudioClip> Clip(const char* name) {
    return AudioClip::FromSamples(name, 8000, 1, std::vector<float>(4000, 0.1f));
}

// Times PlayerStep alone, after the wiring and one frame. The floor wears the last of the six
// kinds, which is also the last entry in both feet's lists, so a search from the front would pass
// five others before it matches.
void BM_PlayerStepOnAFloorOfSixKinds(benchmark::State& state) {
    Engine::World world;
    // These vectors hold the owning pointers, because the wiring below hands on only raw pointers
    // and references. They must outlive the timed loop.
    std::vector<std::unique_ptr<Systems::Surface::ScriptableSurfaceMaterial>> kinds;
    std::vector<std::shared_ptr<Systems::SoundSystem::ClipCollection>> collections;
    std::vector<std::shared_ptr<Systems::Surface::ClipCollectionWithSurfaceMaterial>> entries;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 6; ++i) {
        kinds.push_back(std::make_unique<Systems::Surface::ScriptableSurfaceMaterial>());
        auto collection = std::make_shared<Systems::SoundSystem::ClipCollection>();
        for (int c = 0; c < 4; ++c) {
            clips.push_back(Clip("step"));
            collection->m_clipCollection.emplace_back(clips.back().get());
        }
        auto entry = std::make_shared<Systems::Surface::ClipCollectionWithSurfaceMaterial>();
        entry->m_scriptableSurfaceMaterial = *kinds.back();
        entry->m_ClipCollections = *collection;
        collections.push_back(collection);
        entries.push_back(entry);
    }
    auto& floor = world.CreateObject("Floor");
    floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    auto& box = floor.AddComponent<Engine::BoxCollider>();
    // A height of 1 centred at y = -0.5 puts the top of the floor at y = 0, one unit below the two
    // step sources.
    box.m_size = {20.0f, 1.0f, 20.0f};
    box.Refresh();
    floor.AddComponent<Systems::Surface::SurfaceMaterial>().m_scriptableSurfaceMaterial = *kinds.back();

    auto& player = world.CreateObject("Player");
    auto& left = world.CreateObject("Left", &player.GetTransform()).AddComponent<Engine::AudioSource>();
    auto& right = world.CreateObject("Right", &player.GetTransform()).AddComponent<Engine::AudioSource>();
    left.GetTransform().SetLocalPosition({-0.1f, 1.0f, 0.0f});
    right.GetTransform().SetLocalPosition({0.1f, 1.0f, 0.0f});
    auto& feet = player.AddComponent<Systems::FirstPerson::Scripts::Sound::PlayerFeetSound>();
    feet.m_leftStep = left;
    feet.m_rightStep = right;
    for (auto& e : entries) {
        feet.m_clipCollectionWithSurfaceMaterialsLeft.emplace_back(e.get());
        feet.m_clipCollectionWithSurfaceMaterialsRight.emplace_back(e.get());
    }
    // Runs one frame once everything is wired, so first-frame work stays out of the timing.
    world.Step(1.0f / 30.0f);
    for (auto _ : state) feet.PlayerStep();
    // A step that finds no floor or no clip could look fast, so silence on both sides fails the
    // run. One playing source is enough to pass.
    if (!left.IsPlaying() && !right.IsPlaying()) state.SkipWithError("the steps made no sound");
}
BENCHMARK(BM_PlayerStepOnAFloorOfSixKinds);

// Seven requests without a Stop occupy seven sources, then the loop keeps taking and freeing the
// eighth, so each timed request meets the same nearly full pool.
void BM_OneShotOnAPoolOfEightWithSevenBusy(benchmark::State& state) {
    Engine::World world;
    auto clip = Clip("knock");
    auto& o = world.CreateObject("AudioManager");
    auto& manager = o.AddComponent<Systems::AudioManager::AudioManager>();
    std::vector<Engine::AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(&world.CreateObject("Source", &o.GetTransform()).AddComponent<Engine::AudioSource>());
        manager.m_audioSources.emplace_back(*sources.back());
    }
    for (int i = 0; i < 7; ++i) manager.PlaySimpleClip(Ref<AudioClip>(clip.get()));
    for (auto _ : state) {
        manager.PlaySimpleClip(Ref<AudioClip>(clip.get()), 0.5f);
        // The Stop is timed along with the request. Without it the second pass would find all
        // eight busy.
        sources[7]->Stop(); // free again for the next request
    }
    // The loop leaves the eighth source stopped, so the check needs one more request to see where
    // it lands.
    manager.PlaySimpleClip(Ref<AudioClip>(clip.get()));
    if (!sources[7]->IsPlaying()) state.SkipWithError("the free source did not play");
}
BENCHMARK(BM_OneShotOnAPoolOfEightWithSevenBusy);

} // namespace

BENCHMARK_MAIN();
