/*
 * Plays single footfalls over a row of floors and checks which foot sounds, with which clip, and
 * which foot is due next. The fixture builds the floors, an audio source per foot and a list per
 * foot that pairs surface kinds with clips. StepAt then moves the player, steps the world,
 * triggers one footfall and returns the result as text, such as "R:wood_1", or "-" for silence.
 * The foot due next carries over from one StepAt to the next, so the order and number of calls
 * within a test matter. The right foot starts, and a silent step does not change feet.
 */
#include "game/first_person/PlayerFeetSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/first_person/ClipCollectionWithSurfaceMaterial.h"
#include "game/first_person/ScriptableSurfaceMaterial.h"
#include "game/first_person/SurfaceMaterial.h"
#include "game/shared/ClipCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::Ref;
using Systems::FirstPerson::Scripts::Sound::PlayerFeetSound;
using Systems::SoundSystem::ClipCollection;
using Systems::Surface::ClipCollectionWithSurfaceMaterial;
using Systems::Surface::ScriptableSurfaceMaterial;
using Systems::Surface::SurfaceMaterial;

// A corridor along z: wood from z 0 to 4, a gap from 4 to 5, stone from 5 to
// 9. The player's feet sit 0.1 units either side of its centre, 1 unit up.
class PlayerFeetSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        woodSteps = Collection("wood", {"wood_1", "wood_2"});
        stoneSteps = Collection("stone", {"stone_1"});
        Floor("Wood", 2.0f, Ref<ScriptableSurfaceMaterial>(&wood));
        Floor("Stone", 7.0f, Ref<ScriptableSurfaceMaterial>(&stone));

        player = &world.CreateObject("Player");
        player->SetTag("Player");
        left = &Foot("LeftFoot", -0.1f);
        right = &Foot("RightFoot", 0.1f);
        feet = &player->AddComponent<PlayerFeetSound>();
        feet->m_leftStep = *left;
        feet->m_rightStep = *right;
        // Entry makes a new object on each call, so the feet have separate entries but share the
        // two collections: clearing stoneSteps silences stone for both.
        for (auto* list : {&feet->m_clipCollectionWithSurfaceMaterialsLeft, &feet->m_clipCollectionWithSurfaceMaterialsRight}) {
            list->push_back(Entry(wood, *woodSteps));
            list->push_back(Entry(stone, *stoneSteps));
        }
        world.Step(kFrame);
    }

    std::shared_ptr<ClipCollection> Collection(const std::string& name, std::vector<std::string> clips) {
        auto collection = std::make_shared<ClipCollection>();
        // The path is how a collection is named in the log; the empty-collection test searches the
        // error for it.
        collection->SetPath("audio/steps/" + name + ".json");
        for (const auto& clip : clips) {
            // 800 samples at 8000 per second last 0.1 s, or three frames of kFrame, so a clip is
            // still playing when the next StepAt begins.
            keep.push_back(AudioClip::FromSamples(clip, 8000, 1, std::vector<float>(800, 0.1f)));
            collection->m_clipCollection.emplace_back(keep.back().get());
        }
        collections.push_back(collection);
        return collection;
    }
    // The returned Ref is built from a raw pointer, so the entry must also go into `entries`:
    // without that the local shared_ptr would delete it on return.
    Ref<ClipCollectionWithSurfaceMaterial> Entry(ScriptableSurfaceMaterial& kind, ClipCollection& clips) {
        auto entry = std::make_shared<ClipCollectionWithSurfaceMaterial>();
        entry->m_scriptableSurfaceMaterial = kind;
        entry->m_ClipCollections = clips;
        entries.push_back(entry);
        return Ref<ClipCollectionWithSurfaceMaterial>(entry.get());
    }
    // The box is 1 high and centred at -0.5 - depth, so its top lies at -depth. It reaches 2 units
    // either side of centreZ: a centre of 11 covers z 9 to 13, starting where the stone ends. With
    // withSurface false, `kind` is ignored.
    Engine::SceneObject& Floor(const std::string& name, float centreZ, Ref<ScriptableSurfaceMaterial> kind,
                               bool withSurface = true, float depth = 0.0f) {
        auto& o = world.CreateObject(name);
        o.GetTransform().SetPosition({0.0f, -0.5f - depth, centreZ});
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.m_size = {4.0f, 1.0f, 4.0f};
        box.Refresh();
        if (withSurface) o.AddComponent<SurfaceMaterial>().m_scriptableSurfaceMaterial = kind;
        return o;
    }
    // The foot is a child of the player, so moving the player in StepAt carries both feet along.
    AudioSource& Foot(const std::string& name, float x) {
        auto& o = world.CreateObject(name, &player->GetTransform());
        o.GetTransform().SetLocalPosition({x, 1.0f, 0.0f});
        return o.AddComponent<AudioSource>();
    }
    // One footfall with the player standing at `z`: which foot sounded and what.
    std::string StepAt(float z) {
        player->GetTransform().SetPosition({0.0f, 0.0f, z});
        world.Step(kFrame);
        // The previous step's clip may still be playing; without these stops the loop below could
        // report it as the sound of this step.
        left->Stop();
        right->Stop();
        feet->PlayerStep();
        // The left foot is looked at first, so if both were playing only "L" would be reported.
        for (auto [name, source] : {std::pair{"L", left}, std::pair{"R", right}})
            if (source->IsPlaying()) return std::string(name) + ":" + source->clip->Name();
        return "-";
    }

    static constexpr float kFrame = 1.0f / 30.0f;
    Engine::World world;
    ScriptableSurfaceMaterial wood, stone;
    // These three vectors own the clips, collections and entries for the whole test, since the
    // components are handed only Refs made from raw pointers.
    std::vector<std::shared_ptr<AudioClip>> keep;
    std::vector<std::shared_ptr<ClipCollection>> collections;
    std::vector<std::shared_ptr<ClipCollectionWithSurfaceMaterial>> entries;
    std::shared_ptr<ClipCollection> woodSteps, stoneSteps;
    Engine::SceneObject* player = nullptr;
    AudioSource* left = nullptr;
    AudioSource* right = nullptr;
    PlayerFeetSound* feet = nullptr;
};

TEST_F(PlayerFeetSoundTest, WalkingOntoAnotherFloorSwitchesToItsSoundsRightFootFirst) {
    // The forced values are clip indexes: 0, 1, 0 gives wood_1, wood_2, wood_1. Stone has a single
    // clip, so its steps need no particular value.
    Engine::Random::ForceNext({0, 1, 0});
    EXPECT_EQ(StepAt(1.0f), "R:wood_1");
    EXPECT_EQ(StepAt(2.0f), "L:wood_2");
    EXPECT_EQ(StepAt(3.0f), "R:wood_1");
    EXPECT_EQ(StepAt(6.0f), "L:stone_1");
    EXPECT_EQ(StepAt(7.0f), "R:stone_1");
}

TEST_F(PlayerFeetSoundTest, AGapKeepsTheSameFootForTheNextStep) {
    Engine::Random::ForceNext({0, 0});
    EXPECT_EQ(StepAt(4.5f), "-"); // the right foot over the gap
    EXPECT_TRUE(feet->NextStepIsLeft() == false);
    EXPECT_EQ(StepAt(6.0f), "R:stone_1");
    EXPECT_EQ(StepAt(6.5f), "L:stone_1");
}

// The three floors follow the stone end to end: z 9 to 13, 13 to 17 and 17 to 21. Together with
// the other tests the deep one brackets the reach of a step: a floor 1 unit below the feet is
// heard, one 3.5 below is not.
TEST_F(PlayerFeetSoundTest, SilentFloorsKeepTheFoot) {
    ScriptableSurfaceMaterial carpet;
    Floor("Carpet", 11.0f, Ref<ScriptableSurfaceMaterial>(&carpet)); // a kind with no entry
    Floor("Bare", 15.0f, {}, /*withSurface=*/false);                // no surface component
    Floor("Deep", 19.0f, Ref<ScriptableSurfaceMaterial>(&wood), true, 2.5f); // top 3.5 below the feet
    for (float z : {11.0f, 15.0f, 19.0f}) EXPECT_EQ(StepAt(z), "-") << z;
    EXPECT_FALSE(feet->NextStepIsLeft());
    // No random value is forced here, so either wood clip may play and only the foot is compared.
    EXPECT_EQ(StepAt(1.0f).substr(0, 2), "R:");
}

TEST_F(PlayerFeetSoundTest, KindsMatchByIdentityAndOnlyTheFirstEntryCounts) {
    // Same name, other asset: not the same kind.
    ScriptableSurfaceMaterial woodCopy;
    woodCopy.SetPath(wood.Path());
    Floor("FakeWood", 11.0f, Ref<ScriptableSurfaceMaterial>(&woodCopy));
    EXPECT_EQ(StepAt(11.0f), "-");

    // A second stone entry further down the list is never used.
    auto gravel = Collection("gravel", {"gravel_1"});
    feet->m_clipCollectionWithSurfaceMaterialsRight.push_back(Entry(stone, *gravel));
    feet->m_clipCollectionWithSurfaceMaterialsLeft.push_back(Entry(stone, *gravel));
    // Four steps are two per foot, which checks both lists and leaves the right foot due again.
    // The "R:plain_1" below depends on that even number, as only the right list gets the unnamed
    // entry.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(StepAt(7.0f).substr(2), "stone_1");

    // A floor naming no kind matches the first entry that names none either.
    Floor("Unnamed", 15.0f, {});
    auto plain = Collection("plain", {"plain_1"});
    feet->m_clipCollectionWithSurfaceMaterialsRight.push_back(Entry(stone, *plain));
    // Built by hand because Entry always sets a kind. Here it stays unset, which equals the unset
    // kind on the "Unnamed" floor; that floor does have a surface component, unlike "Bare" above.
    auto unnamed = std::make_shared<ClipCollectionWithSurfaceMaterial>();
    unnamed->m_ClipCollections = *plain;
    entries.push_back(unnamed);
    feet->m_clipCollectionWithSurfaceMaterialsRight.emplace_back(unnamed.get());
    EXPECT_EQ(StepAt(15.0f), "R:plain_1");
}

TEST_F(PlayerFeetSoundTest, AnEmptyCollectionIsReportedAndTheFootStays) {
    Engine::LogCapture log;
    // The entry for stone still matches; it is the list of clips behind it that has nothing to
    // choose from.
    stoneSteps->m_clipCollection.clear();
    EXPECT_EQ(StepAt(7.0f), "-");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "audio/steps/stone.json"));
    EXPECT_FALSE(feet->NextStepIsLeft());
}

TEST_F(PlayerFeetSoundTest, FootfallEventsCallTheStepByName) {
    const auto* type = Engine::TypeRegistry::Instance().Find<PlayerFeetSound>();
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->FindMethod("PlayerStep"), nullptr);
    player->GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
    world.Step(kFrame);
    type->FindMethod("PlayerStep")->invoke(*feet, Engine::Argument::None());
    EXPECT_TRUE(right->IsPlaying());
}

} // namespace
