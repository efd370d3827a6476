// The character viewer's controls on a monster and a deer built from scene data.
#include "tests/game/encounters/EncounterRig.h"

#include "engine/animation/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/encounters/CharactersManager.h"

namespace {

using Engine::Vector3;

// Loads a small scene for the viewer: a monster that moves by root motion, a deer with two
// materials and a point for the head to face. The tests work the controls, then read animator
// flags, transforms and materials.
class CharactersManagerTest : public Testing::EncounterRig {
protected:
    void SetUp() override {
        // Written before Load, whose scene names these files. Each stream is a temporary, closed
        // at the end of its statement, so the files are complete by then.
        std::ofstream(folder.File("good.json")) << R"({"type": "Engine::Material", "fields": {"m_color": [0.5, 0.3, 0.1]}})";
        std::ofstream(folder.File("evil.json")) << R"({"type": "Engine::Material", "fields": {"m_color": [0.1, 0, 0]}})";
        Load(R"(
{"name": "Nodreth", "components": [
  {"type": "Engine::Animator", "fields": {"controller": "animation/creature.json", "applyRootMotion": true}}],
 "children": [{"name": "Head", "transform": {"position": [0, 2.5, 0]}}]},
{"name": "Deer", "transform": {"position": [3, 0, 0]}, "components": [
  {"type": "Engine::SkinnedMeshRenderer"},
  {"type": "Engine::Animator", "fields": {"controller": "animation/creature.json"}}]},
{"name": "PointA", "transform": {"position": [5, 2.5, 0]}},
{"name": "Viewer", "components": [{"type": "CharactersManager", "fields": {
  "m_nodrethAnimator": "Nodreth", "m_deerAnimator": "Deer", "m_nodrethTransform": "Nodreth",
  "m_headTransform": "Nodreth/Head", "m_deerMesh": "Deer",
  "m_deerMaterialEvil": "evil.json", "m_deerMaterialGood": "good.json",
  "m_transformToHeadLook": ["PointA"],
  "m_onHideAll": [{"object": "Deer", "type": "SceneObject", "method": "SetActive", "argument": false}]}}]})");
    }
    CharactersManager& Viewer() { return Find<CharactersManager>("Viewer"); }
    Engine::Animator& Monster() { return Find<Engine::Animator>("Nodreth"); }
};

TEST_F(CharactersManagerTest, AWalkingMonsterPastTheLeashIsBackAtTheOriginStillWalking) {
    Call(Viewer(), "AnimationWalk");
    bool cameBack = false;
    float farthest = 0.0f;
    for (int frame = 0; frame < 30 * 80 && !cameBack; ++frame) {
        world.Step(kFrame);
        const float now = Engine::Math::Length(TransformOf("Nodreth").Position());
        // True once the monster is within 1 unit of the origin after having been more than 99
        // away. Standing there at the start doesn't count, as `farthest` is still near 0.
        cameBack = farthest > 99.0f && now < 1.0f;
        farthest = std::max(farthest, now);
        // The return has to happen within the frame that crosses the leash; one frame late would
        // show here.
        EXPECT_LE(now, CharactersManager::kLeash) << "never seen beyond the leash after a frame";
    }
    EXPECT_TRUE(cameBack);
    EXPECT_TRUE(Monster().IsInState("Walk"));
    EXPECT_TRUE(Monster().applyRootMotion);
}

TEST_F(CharactersManagerTest, EachAnimationStraightensTheMonsterAndClearsTheOthers) {
    Call(Viewer(), "AnimationDance");
    EXPECT_TRUE(Monster().GetBool("dance"));
    // Gives the reset something to undo; had the monster stood straight already, the angle check
    // below would prove nothing.
    TransformOf("Nodreth").SetEulerAngles({0.0f, 75.0f, 0.0f});
    Call(Viewer(), "AnimationAttack");
    EXPECT_FALSE(Monster().GetBool("dance"));
    EXPECT_TRUE(Monster().GetBool("attack"));
    EXPECT_LT(Engine::Math::Angle(TransformOf("Nodreth").Rotation(), Engine::Math::Identity()), 1e-3f);
    Call(Viewer(), "AnimationWalk");
    EXPECT_FALSE(Monster().GetBool("attack"));
    EXPECT_TRUE(Monster().GetBool("walking"));
}

// One flag drives both: false gives the evil material and sets "laught", true gives the good one
// and clears it. The material's name contains its file name, which the checks search for.
TEST_F(CharactersManagerTest, TheDeersLookAndLaughSwitchTogether) {
    auto& viewer = Viewer();
    auto& deerMesh = Find<Engine::SkinnedMeshRenderer>("Deer");
    auto& deer = Find<Engine::Animator>("Deer");
    viewer.ChangeMeshDeer(false);
    EXPECT_EQ(deerMesh.GetMaterial()->Name().find("evil") != std::string::npos, true);
    EXPECT_TRUE(deer.GetBool("laught"));
    viewer.ChangeMeshDeer(true);
    EXPECT_EQ(deerMesh.GetMaterial()->Name().find("good") != std::string::npos, true);
    EXPECT_FALSE(deer.GetBool("laught"));
}

// PointA is the single entry in the list, so the random choice is settled. From the head at (0,
// 2.5, 0) to (5, 2.5, 0) the look direction is +x, and the target adds a -90 degree turn about z.
TEST_F(CharactersManagerTest, ASecondHeadTurnStartsWhereTheFirstWasStopped) {
    auto& head = TransformOf("Head");
    Call(Viewer(), "HeadLookRandom");
    world.StepFrames(5, kFrame);
    const auto midway = head.Rotation();
    const auto target = Engine::Math::LookRotation(TransformOf("PointA").Position() - head.Position()) *
                        Engine::Math::Euler(0.0f, 0.0f, -90.0f);
    EXPECT_GT(Engine::Math::Angle(midway, target), 5.0f) << "the first turn is under way";
    Call(Viewer(), "HeadLookRandom");
    // The second call must stop the first routine, or two would write the head's rotation in the
    // same frame.
    EXPECT_EQ(Find<CharactersManager>("Viewer").RunningRoutines(), 1);
    world.StepSeconds(0.6f, kFrame);
    EXPECT_LT(Engine::Math::Angle(head.Rotation(), target), 4.0f);
}

TEST_F(CharactersManagerTest, HidingAllPutsTheMonsterBackAtTheOrigin) {
    TransformOf("Nodreth").SetPosition({20.0f, 0.0f, 4.0f});
    Call(Viewer(), "HideAllParents");
    // m_onHideAll switches the deer off, and the lookup by name doesn't return an inactive object.
    EXPECT_FALSE(world.FindByName("Deer"));
    EXPECT_EQ(TransformOf("Nodreth").Position(), Vector3(0.0f));
}

} // namespace
