// Game code that turns a bone a clip also animates: the deer's stare and the
// viewer's held head turn win over the animator, whichever object the scene
// file lists first.
#include "tests/game/encounters/EncounterRig.h"

#include "game/encounters/CharactersManager.h"
#include "game/encounters/DeerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

namespace {

// A looping clip that nods "Head" through 40 degrees about x every second.
void WriteNoddingController(Testing::TempFolder& folder) {
    // An output stream doesn't create missing folders, and TryLoad makes this one only later, so
    // it has to exist before the two files below are written.
    std::filesystem::create_directories(folder.File("animation"));
    std::ofstream(folder.File("animation/nod.json")) << R"({"type": "Engine::AnimationClip", "length": 1,
      "channels": [{"target": "Head", "path": "rotation", "times": [0, 0.5, 1],
                    "values": [[0, 0, 0], [40, 0, 0], [0, 0, 0]]}]})";
    // The six parameters match those of the rig's own creature.json, so game code can set the same
    // names here. The one state has no transitions, so whatever gets set, the nod keeps playing.
    std::ofstream(folder.File("animation/nodding.json")) << R"({"type": "Engine::AnimatorController",
      "parameters": [{"name": "walking", "type": "Bool"}, {"name": "run2", "type": "Bool"},
                     {"name": "attack", "type": "Trigger"}, {"name": "dance", "type": "Trigger"},
                     {"name": "idle", "type": "Trigger"}, {"name": "laught", "type": "Bool"}],
      "defaultState": "Nod", "states": [{"name": "Nod", "clip": "animation/nod.json", "loop": true}]})";
}

// The creature with its nodding head, and the component that overrides it,
// in the order asked.
std::string Scene(const std::string& creature, const std::string& overrider, bool creatureFirst) {
    // TryLoad puts this text between its recorder and the closing bracket, so the pieces are
    // joined by commas with none at the end.
    return std::string(R"({"name": "Player", "tag": "Player", "transform": {"position": [4, 1, -3]}},
{"name": "PointA", "transform": {"position": [5, 2.5, 2]}}, )") +
           (creatureFirst ? creature + ", " + overrider : overrider + ", " + creature);
}

// The clip's target "Head" is the name of this child of the animator's object, and the overriding
// components reach the same bone as "Creature/Head".
const char* kCreature = R"({"name": "Creature", "transform": {"position": [0, 0, 5]}, "components": [
  {"type": "Engine::Animator", "fields": {"controller": "animation/nodding.json"}}],
 "children": [{"name": "Head", "transform": {"position": [0, 1.5, 0]}}]})";

// One world per order: the frame calls hooks type by type, in the order
// each type first came to life in that world.
class BoneRig final : public Testing::EncounterRig {
public:
    // Test leaves TestBody pure virtual; an empty body lets a rig be built as a plain local object
    // inside a TEST.
    void TestBody() override {}
    // googletest runs TearDown only on fixtures it creates itself, so a rig built by hand calls
    // its own, while the world and folder still exist.
    ~BoneRig() override { TearDown(); }
    using EncounterRig::Call;
    using EncounterRig::Find;
    using EncounterRig::folder;
    using EncounterRig::TransformOf;
    using EncounterRig::TryLoad;
    using EncounterRig::kFrame;
    using EncounterRig::world;
    const Engine::Transform& Head() { return TransformOf("Creature").Find("Head")->Object().GetTransform(); }
    // Steps frame by frame and gives the head's largest miss of `wanted` along the way.
    float WorstMiss(float seconds, const std::function<Engine::Quaternion()>& wanted) {
        float worst = 0.0f;
        // Time is worked out from the frame count, so rounding doesn't add up: 1.5 seconds at 1/30
        // gives 45 steps.
        for (int frame = 0; frame * kFrame < seconds; ++frame) {
            world.Step(kFrame);
            // `wanted` is asked again after each step, so it can follow moving objects. Keeping
            // the maximum means that a single frame won by the animator is enough to fail the
            // caller.
            worst = std::max(worst, Engine::Math::Angle(Head().Rotation(), wanted()));
        }
        return worst;
    }
};

TEST(BoneOverrides, TheDeersStareWinsOverItsClipInEitherOrder) {
    for (bool creatureFirst : {true, false}) {
        BoneRig rig;
        SCOPED_TRACE(creatureFirst ? "animator first" : "deer controller first");
        WriteNoddingController(rig.folder);
        std::ofstream(rig.folder.File("unlit.json")) << R"({"type": "Engine::Material", "fields": {"m_unlit": true}})";
        const std::string director = R"({"name": "Director", "components": [
          {"type": "Systems::Others::Deer::DeerController", "fields": {
            "m_deerLaught": "Creature/Laugh", "m_terrorclip": "Creature/Laugh", "m_animator": "Creature",
            "m_boneToFollow": "Creature/Head", "m_unlitMaterial": "unlit.json", "m_keyrenderer": "Key"}}]},
          {"name": "Key", "components": [{"type": "Engine::MeshRenderer"}]})";
        std::string creature = kCreature;
        // The 13 is the length of `"children": [`, so Laugh goes in just inside the bracket, and
        // its trailing comma separates it from Head.
        creature.replace(creature.find(R"("children": [)") + 13, 0,
                         R"({"name": "Laugh", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/wood_left_1.wav"}}]}, )");
        ASSERT_TRUE(rig.TryLoad(Scene(creature, director, creatureFirst)));
        // Without this check that the head really nods first, the test would also pass with an
        // animator that does nothing.
        rig.world.StepSeconds(0.3f, BoneRig::kFrame);
        const float nodded = Engine::Math::Angle(rig.Head().Rotation(), Engine::Math::Identity());
        EXPECT_GT(nodded, 10.0f) << "the clip moves the head";
        rig.Call(rig.Find<Systems::Others::Deer::DeerController>("Director"), "StartMoving");
        const auto stare = [&] {
            const Engine::Vector3 toPlayer = rig.TransformOf("Player").Position() - rig.Head().Position();
            return Engine::Math::LookRotation(toPlayer) * Engine::Math::Euler(0.0f, 90.0f, -50.0f);
        };
        // One and a half nods reach the 40 degree peak twice, far outside the half degree allowed.
        EXPECT_LT(rig.WorstMiss(1.5f, stare), 0.5f);
    }
}

TEST(BoneOverrides, TheViewersHeadKeepsItsLastTurnOverTheClipInEitherOrder) {
    for (bool creatureFirst : {true, false}) {
        BoneRig rig;
        SCOPED_TRACE(creatureFirst ? "animator first" : "viewer first");
        WriteNoddingController(rig.folder);
        std::ofstream(rig.folder.File("good.json")) << R"({"type": "Engine::Material"})";
        // Deer has an Animator too, so it is listed after Viewer; ahead of it, the "viewer first"
        // order would still start with an animator. PointA is the only look target, which leaves
        // the random pick a single outcome.
        const std::string viewer = R"({"name": "Viewer", "components": [{"type": "CharactersManager", "fields": {
          "m_nodrethAnimator": "Creature", "m_deerAnimator": "Deer", "m_nodrethTransform": "Creature",
          "m_headTransform": "Creature/Head", "m_deerMesh": "Deer",
          "m_deerMaterialEvil": "good.json", "m_deerMaterialGood": "good.json", "m_transformToHeadLook": ["PointA"]}}]},
          {"name": "Deer", "components": [{"type": "Engine::SkinnedMeshRenderer"},
            {"type": "Engine::Animator", "fields": {"controller": "animation/nodding.json"}}]})";
        ASSERT_TRUE(rig.TryLoad(Scene(kCreature, viewer, creatureFirst)));
        rig.world.StepSeconds(0.3f, BoneRig::kFrame);
        rig.Call(rig.Find<CharactersManager>("Viewer"), "HeadLookRandom");
        rig.world.StepSeconds(0.6f, BoneRig::kFrame); // the turn is over
        const Engine::Quaternion last = rig.Head().Rotation();
        const auto target = Engine::Math::LookRotation(rig.TransformOf("PointA").Position() - rig.Head().Position()) *
                            Engine::Math::Euler(0.0f, 0.0f, -90.0f);
        // Closeness to the target is judged loosely here, while the hold below is measured
        // strictly against `last`, the rotation actually reached.
        EXPECT_LT(Engine::Math::Angle(last, target), 4.0f);
        // Two more nods of the clip: the head stays where the turn left it.
        EXPECT_LT(rig.WorstMiss(2.0f, [&] { return last; }), 0.01f);
    }
}

} // namespace
