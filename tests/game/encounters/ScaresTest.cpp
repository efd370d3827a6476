// The deer, the statue head, sight triggers, the note relay and the parent
// changer, in small levels built from scene data.
#include "tests/game/encounters/EncounterRig.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "game/encounters/DeerController.h"
#include "game/encounters/HeadStatueController.h"
#include "game/encounters/HeadStatueDisapearWall.h"
#include "game/encounters/InvokeOnOutOfSight.h"
#include "game/encounters/ParentChanger.h"

namespace {

using Engine::Vector3;
using Systems::Others::HeadStatueController;
using Systems::Others::Deer::DeerController;

// The camera is a child at the player's own position, so turning Player turns the view about (0,
// 1, 0). The text has no trailing comma; levels that add objects begin their part with one.
constexpr const char* kPlayer = R"(
{"name": "Player", "tag": "Player", "transform": {"position": [0, 1, 0]},
 "children": [{"name": "Eye", "tag": "MainCamera", "components": [{"type": "Engine::Camera"}]}]})";

class ScaresTest : public Testing::EncounterRig {};

// Follows one laugh from start to end: a second request at 1 s, the head's aim shortly after, then
// the silence at 8 s and the key's new material.
TEST_F(ScaresTest, TheDeerLaughsForItsTimeThenFallsSilentAndLeavesTheKeyChanged) {
    // Written before Load, because the scene names this file and the load must find it.
    std::ofstream(folder.File("unlit.json")) << R"({"type": "Engine::Material", "fields": {"m_unlit": true}})";
    Load(std::string(kPlayer) + R"(,
{"name": "Key", "components": [{"type": "Engine::MeshRenderer"}]},
{"name": "Deer", "transform": {"position": [0, 0, 5]}, "components": [
  {"type": "Engine::Animator", "fields": {"controller": "animation/creature.json"}}],
 "children": [
  {"name": "Laugh", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/wood_left_1.wav"}}]},
  {"name": "Terror", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/wood_right_1.wav", "loop": true}}]},
  {"name": "Head", "transform": {"position": [0, 1.5, 0]}}]},
{"name": "Director", "components": [{"type": "Systems::Others::Deer::DeerController", "fields": {
  "m_deerLaught": "Deer/Laugh", "m_terrorclip": "Deer/Terror", "m_animator": "Deer",
  "m_boneToFollow": "Deer/Head", "m_unlitMaterial": "unlit.json", "m_keyrenderer": "Key",
  "m_onStartLaught": [)" + Testing::Heard("laugh") + R"(], "m_onStopLaug": [)" + Testing::Heard("quiet") + R"(]}}]})");
    auto& deer = Find<DeerController>("Director");
    auto& terror = Find<Engine::AudioSource>("Terror");
    const double start = Engine::Time::TimeSinceStart();
    Call(deer, "StartLaughtAndMove");
    EXPECT_TRUE(terror.IsPlaying());
    EXPECT_TRUE(Find<Engine::Animator>("Deer").GetBool("laught"));
    world.StepSeconds(1.0f, kFrame);

    // Asked again mid-laugh: the sound goes on from where it was, the event is raised again.
    const float playedBefore = terror.Time();
    Call(deer, "StartLaught");
    // A restarted sound would have gone back to 0. The count of 2 is one event from
    // StartLaughtAndMove and one from StartLaught.
    EXPECT_GE(terror.Time(), playedBefore);
    EXPECT_EQ(recorder->Count("laugh"), 2);

    // The head bone stares at the player, with the model's fixed offset.
    world.Step(kFrame);
    // With both where the scene puts them, the head is at (0, 1.5, 5) and the player at (0, 1, 0),
    // which gives (0, -0.5, -5).
    const Vector3 toPlayer = TransformOf("Player").Position() - TransformOf("Head").Position();
    // The order of the product matters: the offset stands to the right of the look rotation, so it
    // turns the bone about its own axes after it has been aimed.
    const auto expected = Engine::Math::LookRotation(toPlayer) * Engine::Math::Euler(0.0f, 90.0f, -50.0f);
    EXPECT_LT(Engine::Math::Angle(TransformOf("Head").Rotation(), expected), 0.5f);

    // This runs to about 9 s after the first call. The time is measured from that call, so a timer
    // restarted by the second request at 1 s would be heard near 9 s and miss the tolerance.
    world.StepSeconds(8.0f, kFrame);
    ASSERT_EQ(recorder->Count("quiet"), 1);
    EXPECT_NEAR(recorder->TimeOf("quiet") - start, 8.0, kFrame + 1e-3);
    // The terror clip loops, so it would still be playing unless something had stopped it.
    EXPECT_FALSE(terror.IsPlaying());
    EXPECT_FALSE(deer.IsFollowing());
    EXPECT_FALSE(Find<Engine::Animator>("Deer").GetBool("laught"));
    // The scene gives Key no material, so an unlit one here must have come from the controller's
    // m_unlitMaterial.
    auto material = Find<Engine::MeshRenderer>("Key").GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->m_unlit);
}

// The statue 2 units in front of the player's eye, or farther.
std::string StatueLevel(float distance) {
    // Eye and head are both at height 1, so a level look along +z meets the head's centre. With a
    // radius of 0.3 its near side is 1.7 away for a distance of 2, and 3.2 away for 3.5. The wall
    // stands off to the side, out of that line.
    return std::string(kPlayer) + R"(,
{"name": "Wall", "transform": {"position": [4, 1, 2]}, "components": [{"type": "Engine::BoxCollider"}]},
{"name": "Statue", "transform": {"position": [0, 1, )" + std::to_string(distance) + R"(]}, "children": [
  {"name": "Head", "components": [{"type": "Engine::SphereCollider", "fields": {"m_radius": 0.3}}]}],
 "components": [{"type": "Systems::Others::HeadStatueController", "fields": {
  "m_head": "Statue/Head", "m_onInvokeReact": [)" + Testing::Heard("react") + R"(]}}]})";
}

TEST_F(ScaresTest, TheStatueReactsOnlyToUnbrokenCloseGazeSummedOverPhysicsSteps) {
    struct Case {
        const char* name;
        float distance;
        std::vector<float> gazes; // seconds looking, with one step glancing at the wall between
        bool reacts;
    };
    // The broken gaze adds up to 7.8 s, well over the 4 s needed, so its silence shows that a
    // glance away starts the sum again. The far case looks for 10 s, which leaves distance as the
    // reason for no reaction.
    const std::vector<Case> cases = {
        {"broken gaze", 2.0f, {3.9f, 3.9f}, false},
        {"unbroken gaze", 2.0f, {4.2f}, true},
        {"too far", 3.5f, {10.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading inside the loop gives each case a fresh statue and recorder, so references from
        // the previous pass must not be kept.
        Load(StatueLevel(c.distance));
        auto& statue = Find<HeadStatueController>("Statue");
        statue.IsChecking = true;
        // The clock belongs to the world, which the cases share. Time left over from an earlier
        // pass would shift the physics steps against the 0.02 s frames.
        world.GetClock().physicsAccumulator = 0.0;
        for (size_t i = 0; i < c.gazes.size(); ++i) {
            if (i > 0) {
                // The wall is 4 to the side and 2 ahead, and atan(4 / 2) is about 63 degrees.
                TransformOf("Player").SetEulerAngles({0.0f, 63.0f, 0.0f}); // the wall, for one step
                world.StepSeconds(0.02f, 0.02f);
                TransformOf("Player").SetEulerAngles({0.0f, 0.0f, 0.0f});
            }
            world.StepSeconds(c.gazes[i], 0.02f);
        }
        EXPECT_EQ(recorder->Count("react"), c.reacts ? 1 : 0);
        EXPECT_EQ(statue.AlreadyReact(), c.reacts);
    }
}

TEST_F(ScaresTest, TheStatueHeadTurnsToThePlayerInHalfASecondThenStaysStill) {
    Load(StatueLevel(2.0f));
    auto& statue = Find<HeadStatueController>("Statue");
    statue.IsChecking = true;
    const double start = Engine::Time::TimeSinceStart();
    world.StepSeconds(4.1f, 0.02f);
    ASSERT_EQ(recorder->Count("react"), 1);
    // The reaction is heard at the first step whose summed time (in floats, as
    // the statue adds them) reaches 4 s.
    int steps = 0;
    // Repeats the additions in float because 0.02 has no exact float value, so the count may
    // differ from 4 / 0.02 = 200.
    for (float sum = 0.0f; sum < 4.0f; sum += 0.02f) ++steps;
    EXPECT_NEAR(recorder->TimeOf("react") - start, steps * 0.02, 0.021);
    // With the rest of the 4.1 s above, about 0.7 s pass after the reaction, more than the half
    // second the turn takes.
    world.StepSeconds(0.6f, 0.02f);
    const auto settled = TransformOf("Head").Rotation();
    // The head starts unrotated with the player on its -z side, so facing the player is a large
    // turn and 10 degrees is a loose lower bound.
    EXPECT_GT(Engine::Math::Angle(settled, Engine::Math::Identity()), 10.0f) << "it turned";
    // Seen from the statue this moves the player by atan(3 / 2), about 56 degrees, so a head that
    // still followed would clearly turn.
    TransformOf("Player").SetPosition({3.0f, 1.0f, 0.0f});
    world.StepSeconds(1.0f, 0.02f);
    EXPECT_LT(Engine::Math::Angle(TransformOf("Head").Rotation(), settled), 1e-3f) << "it does not follow";
}

TEST_F(ScaresTest, SightEventsFireOnceEachAndLeavingUnseenNeedsAFirstSighting) {
    struct Case {
        bool haveToSee;
        std::vector<std::string> heard; // turning away, back, away again
    };
    // When a sighting is needed, the early "out of sight" call is ignored and the first look gives
    // "seen", then "lost". When it is not needed, that call already gives "lost" and the first
    // look adds "seen".
    for (const Case& c : {Case{true, {"seen", "lost"}}, Case{false, {"lost", "seen"}}}) {
        SCOPED_TRACE(c.haveToSee);
        // The door starts behind the player and is first told it is out of
        // sight (as when its renderer is switched off) before it was ever seen.
        Load(std::string(kPlayer) + R"(,
{"name": "Door", "transform": {"position": [0, 1, -5]}, "components": [{"type": "Engine::MeshRenderer"},
 {"type": "Systems::Others::InvokeOnOutOfSight", "fields": {"m_haveToSeeToInvoke": )" +
             (c.haveToSee ? "true" : "false") + R"(,
  "m_onBecameVisible": [)" + Testing::Heard("seen") + R"(], "m_onBecameInvisible": [)" +
             Testing::Heard("lost") + R"(]}}]})");
        world.StepFrames(2, kFrame);
        Find<Systems::Others::InvokeOnOutOfSight>("Door").OnBecameInvisible();
        // 180 faces the door and 0 turns away. The second round would add more names if either
        // event could fire twice.
        for (float yaw : {180.0f, 0.0f, 180.0f, 0.0f}) {
            TransformOf("Player").SetEulerAngles({0.0f, yaw, 0.0f});
            world.StepFrames(2, kFrame);
        }
        EXPECT_EQ(recorder->Names(), c.heard);
    }
}

TEST_F(ScaresTest, TheNoteRelayFiresOnlyOnTheFirstRead) {
    Load(R"({"name": "Wall", "components": [{"type": "Systems::Others::HeadStatueDisapearWall",
             "fields": {"m_onReadNoteFirstTime": [)" + Testing::Heard("first") + "]}}]}");
    auto& relay = Find<Systems::Others::HeadStatueDisapearWall>("Wall");
    for (int i = 0; i < 3; ++i) Call(relay, "HasReadNote");
    EXPECT_EQ(recorder->Count("first"), 1);
}

TEST_F(ScaresTest, ChangingParentKeepsTheWorldPose) {
    // The scales are uniform because an uneven scale under a rotated parent would shear, and no
    // local pose could undo that. Keeping a world scale of 2 under a shelf of 0.5 needs a local
    // scale of 4.
    Load(R"(
{"name": "Frame", "transform": {"position": [1, 2, 3], "rotation": [0, 40, 0], "scale": [2, 2, 2]}},
{"name": "Shelf", "transform": {"position": [-4, 0, 1], "rotation": [0, -70, 10], "scale": [0.5, 0.5, 0.5]}},
{"name": "Changer", "components": [{"type": "Systems::Others::ParentChanger", "fields": {
  "m_target": "Frame", "m_fathe": "Shelf", "m_changeAtStart": false}}]})");
    auto& frame = TransformOf("Frame");
    // These are copies taken before the move, while `frame` refers to the live transform.
    const Vector3 position = frame.Position();
    const auto rotation = frame.Rotation();
    const Vector3 scale = frame.LossyScale();
    // Gives the changer a frame in which it could act at start, so the null parent below means
    // that m_changeAtStart was obeyed.
    world.Step(kFrame);
    EXPECT_EQ(frame.Parent(), nullptr) << "not at start when told not to";
    Call(Find<Systems::Others::ParentChanger>("Changer"), "ChangeParent");
    EXPECT_EQ(frame.Parent(), &TransformOf("Shelf"));
    EXPECT_LT(Engine::Math::Distance(frame.Position(), position), 1e-4f);
    EXPECT_LT(Engine::Math::Angle(frame.Rotation(), rotation), 0.1f); // degrees
    EXPECT_LT(Engine::Math::Distance(frame.LossyScale(), scale), 1e-4f);
}

} // namespace
