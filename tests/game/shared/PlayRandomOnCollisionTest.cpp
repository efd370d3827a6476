/*
 * Drops crates onto a floor and checks when the collision sound starts, which clip is drawn and
 * how often. Storeroom wires one audio source and a two-clip collection to the floor; each test
 * then adds crates, steps the world and reads the source and the captured sound trace. The floor's
 * sound component points at the fixture's own collection, so the Storeroom has to outlive the
 * stepping.
 */
#include "game/shared/PlayRandomOnCollision.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/ClipCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Engine::AudioClip;
using Systems::SoundSystem::ClipCollection;
using Systems::SoundSystem::Utilities::PlayRandomOnCollision;

constexpr float kFrame = 0.02f; // one physics step per frame

// A floor that clatters, and crates dropped onto it.
struct Storeroom {
    Engine::World world;
    std::vector<std::shared_ptr<AudioClip>> clips;
    ClipCollection clatter;
    Engine::AudioSource* source = nullptr;

    Storeroom() {
        for (const char* name : {"clatter_a", "clatter_b"}) {
            // Longer than the whole first test (60 frames of 0.02 s, or 1.2 s), so the second
            // landing interrupts a sound and the source is still playing at the end.
            clips.push_back(AudioClip::FromSamples(name, 1000, 1, std::vector<float>(2000, 0.1f))); // 2 s
            clatter.m_clipCollection.emplace_back(clips.back().get());
        }
        auto& floor = world.CreateObject("Floor");
        // Centre -0.5 and height 1 put the floor's top at y = 0. Crate adds its own half-height of
        // 0.25, so its height argument is the gap under the crate.
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        auto& ground = floor.AddComponent<Engine::BoxCollider>();
        ground.m_size = {10.0f, 1.0f, 10.0f};
        ground.Refresh();
        source = &floor.AddComponent<Engine::AudioSource>();
        auto& sound = floor.AddComponent<PlayRandomOnCollision>();
        sound.m_collectionClips = Engine::Ref<ClipCollection>(&clatter);
        sound.m_audioSource = *source;
    }
    void Crate(const char* name, float x, float height) {
        auto& crate = world.CreateObject(name);
        crate.GetTransform().SetPosition({x, height + 0.25f, 0.0f});
        auto& box = crate.AddComponent<Engine::BoxCollider>();
        box.m_size = {0.5f, 0.5f, 0.5f};
        box.Refresh();
        crate.AddComponent<Engine::Rigidbody>();
    }
};

TEST(PlayRandomOnCollision, EachNewContactRestartsTheSourceWithAFreshDraw) {
    Storeroom room;
    Engine::Trace::Capture trace;
    // Free fall: from 0.5 units the crate lands after about 0.32 s, from
    // 0.55 a couple of physics steps later.
    room.Crate("CrateA", -2.0f, 0.5f);
    room.Crate("CrateB", 2.0f, 0.55f);
    Engine::Random::ForceNext({0, 1});
    double firstStart = -1.0;
    for (int frame = 0; frame < 60; ++frame) {
        room.world.Step(kFrame);
        if (firstStart < 0.0 && room.source->IsPlaying()) firstStart = room.world.GetClock().time;
    }
    const auto starts = trace.Of("sound");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]["clip"], "clatter_a");
    EXPECT_EQ(starts[1]["clip"], "clatter_b");
    EXPECT_EQ(room.source->clip, room.clips[1].get());
    // The second landing, a few steps after the first, started the clip over.
    const double first = starts[0]["t"].get<double>(), second = starts[1]["t"].get<double>();
    EXPECT_GT(second, first);
    EXPECT_LT(second - first, 0.1);
    EXPECT_NEAR(firstStart, first, kFrame + 1e-4);
    // Playback time counts from the second landing, which shows a restart and not a mere change of
    // clip.
    EXPECT_NEAR(room.source->Time(), room.world.GetClock().time - second, kFrame + 1e-4);
    EXPECT_TRUE(room.source->IsPlaying());
}

TEST(PlayRandomOnCollision, ARestingCrateMakesNoFurtherSound) {
    Storeroom room;
    Engine::Trace::Capture trace;
    room.Crate("Crate", 0.0f, 0.3f);
    // Outlasts both the fall and the 2 s clip, so a resting contact that triggered again would add
    // a second trace line.
    room.world.StepSeconds(3.0f, kFrame);
    EXPECT_EQ(trace.Of("sound").size(), 1u);
}

} // namespace
