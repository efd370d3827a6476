/*
 * Checks the sound helpers against a stepped world: random draws from clip collections, restarting
 * a source, a pool of sources that drops requests when full, and delayed showing or hiding of
 * objects. The fixture holds the world, two short clips and the pool's sources, and the tests
 * advance time by hand to move past a clip's end or a delay. Clip lengths and step lengths are
 * chosen together, so changing one can make a check pass or fail for the wrong reason. Failures
 * are observed through captured log lines.
 */
#include "game/shared/AudioManager.h"
#include "game/shared/ClipCollection.h"
#include "game/shared/ExtensionMethods.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::Ref;
using Systems::AudioManager::AudioManager;
using Systems::ExtensionMethods::ExtensionMethods;
using Systems::SoundSystem::ClipCollection;

constexpr float kFrame = 1.0f / 30.0f;

// Any component that can run routines and callbacks (a message panel, a reaction).
class Host final : public Engine::Component {};

// Builds a mono clip of constant samples; the length is the sample count over the rate, so 0.5 s
// gives 4000 samples at 8000 Hz. The caller must keep the returned pointer, because the tests hand
// out references made from the raw one.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
    const int rate = 8000;
    return AudioClip::FromSamples(name, rate, 1, std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f));
}

class SoundHelpersTest : public ::testing::Test {
protected:
    // Adds each source to both the manager and the fixture's list in the same order, so pool[i] is
    // the manager's i-th choice. The list is never cleared, so call this once per test.
    AudioManager& Pool(int sources) {
        auto& o = world.CreateObject("AudioManager");
        auto& manager = o.AddComponent<AudioManager>();
        for (int i = 0; i < sources; ++i) {
            auto& source = world.CreateObject("Source" + std::to_string(i), &o.GetTransform()).AddComponent<AudioSource>();
            pool.push_back(&source);
            manager.m_audioSources.emplace_back(source);
        }
        return manager;
    }
    std::vector<bool> Playing() const {
        std::vector<bool> out;
        for (auto* s : pool) out.push_back(s->IsPlaying());
        return out;
    }

    Engine::World world;
    std::vector<AudioSource*> pool;
    std::shared_ptr<AudioClip> door = Clip("door", 0.5f);
    std::shared_ptr<AudioClip> knock = Clip("knock", 0.2f);
};

TEST_F(SoundHelpersTest, RandomClipDrawsEachClipByTheForcedIndex) {
    ClipCollection one;
    one.m_clipCollection = {Ref<AudioClip>(door.get())};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one.RandomClip(), door.get());

    ClipCollection three;
    auto creak = Clip("creak", 0.1f);
    three.m_clipCollection = {Ref<AudioClip>(door.get()), Ref<AudioClip>(knock.get()), Ref<AudioClip>(creak.get())};
    // Indices are used up in order: 2 gives creak, 0 gives door and 1 gives knock.
    Engine::Random::ForceNext({2, 0, 1});
    EXPECT_EQ(three.RandomClip(), creak.get());
    EXPECT_EQ(three.RandomClip(), door.get());
    EXPECT_EQ(three.RandomClip(), knock.get());
}

TEST_F(SoundHelpersTest, DrawingFromNothingLogsTheAssetAndPlaysNothing) {
    Engine::LogCapture log;
    ClipCollection empty;
    empty.SetPath("audio/collections/steps_carpet.json");
    auto& source = world.CreateObject("Feet").AddComponent<AudioSource>();
    source.clip = Ref<AudioClip>(knock.get());
    // Starts a sound first, so that an empty draw which stopped or replaced it would show.
    source.Play();

    ExtensionMethods::ChangeAndPlayClip(Ref<AudioSource>(source), empty.RandomClip());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "audio/collections/steps_carpet.json"));
    // The sound already playing is left alone.
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.clip, knock.get());

    // The second argument names the list in the error, since a bare list has no asset path to
    // report.
    EXPECT_FALSE(ExtensionMethods::GetRandomClip({}, "the coughs of Player").IsValid());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the coughs of Player"));
    EXPECT_FALSE(ExtensionMethods::GetRandomTransform({}).IsValid());
    // One error for each of the three empty draws; handing the empty result to ChangeAndPlayClip
    // adds none.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 3);
}

TEST_F(SoundHelpersTest, ChangeAndPlayRestartsWhateverTheSourcePlays) {
    auto& source = world.CreateObject("Breath").AddComponent<AudioSource>();
    ExtensionMethods::ChangeAndPlayClip(Ref<AudioSource>(source), Ref<AudioClip>(door.get()));
    // Six frames of 1/30 s make 0.2 s: past the 0.15 checked next, but well within the 0.5 s clip.
    world.StepFrames(6, kFrame);
    EXPECT_GT(source.Time(), 0.15f);
    ExtensionMethods::ChangeAndPlayClip(Ref<AudioSource>(source), Ref<AudioClip>(door.get()));
    EXPECT_TRUE(source.IsPlaying());
    // Exactly zero, because no frame has run since the restart.
    EXPECT_EQ(source.Time(), 0.0f);
    ExtensionMethods::ChangeAndPlayClip(Ref<AudioSource>(source), Ref<AudioClip>(knock.get()));
    EXPECT_EQ(source.clip, knock.get());
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(SoundHelpersTest, PoolPlaysOnTheFirstFreeSourceAndDropsWhenAllAreBusy) {
    auto& manager = Pool(3);
    EXPECT_EQ(AudioManager::Instance(), &manager);
    Engine::LogCapture log;

    // A short sound ends before the next: the first source takes every one.
    for (int i = 0; i < 3; ++i) {
        manager.PlaySimpleClip(Ref<AudioClip>(knock.get()));
        EXPECT_EQ(Playing(), (std::vector<bool>{true, false, false}));
        world.StepSeconds(0.3f, kFrame);
    }
    // No step runs between these requests, so each one finds the earlier sources still busy and
    // takes the next.
    manager.PlaySimpleClip(Ref<AudioClip>(door.get()));
    manager.PlaySimpleClip(Ref<AudioClip>(door.get()));
    manager.PlaySimpleClip(Ref<AudioClip>(door.get()));
    EXPECT_EQ(Playing(), (std::vector<bool>{true, true, true}));
    // Moves playback off zero; otherwise a source restarted by the dropped request would report
    // the same time as before.
    world.Step(kFrame);
    const float first = pool[0]->Time();

    manager.PlaySimpleClip(Ref<AudioClip>(knock.get()));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "\"knock\" is dropped"));
    for (auto* s : pool) EXPECT_EQ(s->clip, door.get());
    EXPECT_EQ(pool[0]->Time(), first); // nobody was cut off
    // The door sounds end 0.5 s after they began. A queued knock of 0.2 s would start then and
    // still be playing now, about 0.63 s in, so silence rules out a queue.
    world.StepSeconds(0.6f, kFrame);
    EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false})); // nor queued
}

TEST_F(SoundHelpersTest, VolumeGoesBackToOneForAPlainRequest) {
    auto& manager = Pool(2);
    manager.PlaySimpleClip(Ref<AudioClip>(knock.get()), 0.3f);
    EXPECT_FLOAT_EQ(pool[0]->volume, 0.3f);
    // Lets the 0.2 s knock finish, so the same source is picked again and would still carry 0.3 if
    // the volume were not set for each request.
    world.StepSeconds(0.3f, kFrame);
    manager.PlaySimpleClip(Ref<AudioClip>(knock.get()));
    EXPECT_TRUE(pool[0]->IsPlaying());
    EXPECT_FALSE(pool[1]->IsPlaying());
    EXPECT_FLOAT_EQ(pool[0]->volume, 1.0f);
}

TEST_F(SoundHelpersTest, OneShotByNameFromSceneWiring) {
    auto& manager = Pool(1);
    const auto* type = Engine::TypeRegistry::Instance().Find<AudioManager>();
    ASSERT_NE(type, nullptr);
    const auto* play = type->FindMethod("PlaySimpleClip");
    ASSERT_NE(play, nullptr);
    // Calls by registered name with a reference of the base type and no volume, the way a scene's
    // wiring supplies a single object argument.
    play->invoke(manager, Engine::Argument::Reference(Ref<Engine::Referable>(door.get())));
    EXPECT_TRUE(pool[0]->IsPlaying());
    EXPECT_EQ(pool[0]->clip, door.get());
}

TEST_F(SoundHelpersTest, OneShotWithNoManagerIsReportedAndDoesNothing) {
    Pool(1);
    world.Destroy(*world.FindByName("AudioManager"));
    world.Step(kFrame);
    Engine::LogCapture log;
    auto& caller = world.CreateObject("Reaction").AddComponent<Host>();
    // Guard keeps the failure inside the callback: it ends up as an error in the log and the test
    // carries on.
    caller.Guard("OnInteract", [&] { AudioManager::Instance()->PlaySimpleClip(Ref<AudioClip>(door.get())); });
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "AudioManager"));
}

// A panel hidden five seconds after each message, with two messages 4 s apart.
TEST_F(SoundHelpersTest, SetActiveDelayedTwiceFourSecondsApartHidesAtEachOwnTime) {
    auto& panel = world.CreateObject("MessagePanel");
    auto& host = world.CreateObject("Messages").AddComponent<Host>();
    const float dt = 0.1f;
    ExtensionMethods::SetActiveDelayed(panel, 5.0f, false, host);
    world.StepSeconds(4.0f, dt);
    // The first hide is due at 5 s and this one at 9 s. The second call must neither cancel nor
    // postpone the first, so the checks sit just before and after each time: 4.9, 5.1, 8.8 and 9.1
    // s.
    ExtensionMethods::SetActiveDelayed(panel, 5.0f, false, host);
    world.StepSeconds(0.9f, dt);
    EXPECT_TRUE(panel.ActiveSelf());
    world.StepSeconds(0.2f, dt); // 5.1 s after the first call
    EXPECT_FALSE(panel.ActiveSelf());
    panel.SetActive(true); // shown again for the second message
    world.StepSeconds(3.7f, dt); // 8.8 s
    EXPECT_TRUE(panel.ActiveSelf());
    world.StepSeconds(0.3f, dt); // 9.1 s
    EXPECT_FALSE(panel.ActiveSelf());
}

TEST_F(SoundHelpersTest, SetActiveDelayedIsCancelledWithItsHostObject) {
    auto& door = world.CreateObject("Door");
    door.SetActive(false);
    auto& hostObject = world.CreateObject("Trigger");
    auto& host = hostObject.AddComponent<Host>();
    ExtensionMethods::SetActiveDelayed(door, 1.0f, true, host);
    world.StepSeconds(0.5f, kFrame);
    // Half a second into a one-second wait. The next second of stepping passes the due time, so a
    // routine that outlived its host's deactivation would have shown the door.
    hostObject.SetActive(false);
    world.StepSeconds(1.0f, kFrame);
    EXPECT_FALSE(door.ActiveSelf());
}

} // namespace

namespace {

TEST(SetActiveDelayed, AnObjectGoneBeforeTheWaitEndsIsReportedNotTouched) {
    Engine::World world;
    Engine::LogCapture log;
    auto& note = world.CreateObject("Note");
    auto& host = world.CreateObject("Messages").AddComponent<Host>();
    ExtensionMethods::SetActiveDelayed(note, 1.0f, false, host);
    // From here on the note reference must not be used; only the waiting routine still refers to
    // the object.
    world.Destroy(note);
    world.StepSeconds(1.5f, kFrame);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    // The routine has to end after its one error, not stay on the host and report again each
    // frame.
    EXPECT_EQ(host.RunningRoutines(), 0);
}

} // namespace
