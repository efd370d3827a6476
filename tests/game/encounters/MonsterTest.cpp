// Nodreth's wake, watch, pursuit, disappearance and footsteps, in a small
// level built from scene data and stepped frame by frame.
#include "tests/game/encounters/EncounterRig.h"
#include "engine/core/Reflect.h"

#include "engine/audio/AudioSource.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "game/encounters/LookAt.h"
#include "game/encounters/Nodreth.h"
#include "game/encounters/NodrethSpawner.h"

NODRETH_COMPONENT(Testing::EventRecorder) { type.Method("Hear", &Testing::EventRecorder::Hear); }

namespace {

using Engine::Vector3;
using Systems::Nodreth::NodrethSpawner;

// The player at the origin looking along +z; the monster's post behind it.
std::string MonsterLevel(float fromPost) {
    return R"(
{"name": "Player", "tag": "Player", "transform": {"position": [0, 1, 0]},
 "children": [{"name": "Eye", "tag": "MainCamera", "components": [{"type": "Engine::Camera"}]}]},
{"name": "Flow", "components": [{"type": "Systems::GameManager::GameManager",
 "fields": {"m_onDead": [)" + Testing::Heard("dead") + R"(]}}]},
{"name": "Floor", "transform": {"position": [0, -0.5, 0]},
 "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [40, 1, 40]}}]},
{"name": "Post", "transform": {"position": [0, 0, -10]}, "children": [
 {"name": "Nodreth", "transform": {"position": [)" + std::to_string(fromPost) + R"(, 0, 0]}, "components": [
  {"type": "Engine::SkinnedMeshRenderer"},
  {"type": "Engine::NavigationAgent", "enabled": false},
  {"type": "Engine::Animator", "fields": {"controller": "animation/creature.json"}},
  {"type": "Engine::AudioSource"},
  {"type": "Characters::Nodreth", "fields": {"m_feets": "Post/Nodreth",
   "m_leftFeetCollection": "audio/left.json", "m_rightFeetCollection": "audio/right.json"}},
  {"type": "Systems::Nodreth::NodrethSpawner", "fields": {
   "m_meshRenderer": "Post/Nodreth", "m_agent": "Post/Nodreth", "m_animator": "Post/Nodreth",
   "m_onAwake": [)" + Testing::Heard("awake") + R"(],
   "m_onStartWaching": [)" + Testing::Heard("watching") + R"(],
   "m_onStartFollowPlayer": [)" + Testing::Heard("pursuit") + R"(],
   "m_endNodrethAwake": [)" + Testing::Heard("arrived") + R"(],
   "m_onNodrethDisappears": [)" + Testing::Heard("gone") + R"(]}}]}]})";
}

class MonsterTest : public Testing::EncounterRig {
protected:
    NodrethSpawner& Spawner() { return Find<NodrethSpawner>("Nodreth"); }
    void TurnPlayer(float yawDegrees) { TransformOf("Player").SetEulerAngles({0.0f, yawDegrees, 0.0f}); }
};

TEST_F(MonsterTest, TheWakeGlideEndsOnTheFirstFrameWithinReachOfThePost) {
    struct Case {
        float fromPost;
        double seconds; // of gliding, within a frame
    };
    // 1.2 units at 0.3 per second, stopping 0.09 short: (1.2 - 0.09) / 0.3 = 3.7 s,
    // heard on the frame after the last step (within three frames).
    for (const Case c : {Case{0.05f, 0.0}, Case{1.2f, 3.7}}) {
        SCOPED_TRACE(c.fromPost);
        Load(MonsterLevel(c.fromPost));
        recorder->heard.clear();
        const double start = Engine::Time::TimeSinceStart();
        Call(Spawner(), "AwakeNodreth");
        if (c.seconds == 0.0) {
            // Already there: the end of the wake is heard before the wake itself.
            EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"arrived", "awake"}));
            continue;
        }
        EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"awake"}));
        world.StepSeconds(5.0f, kFrame);
        ASSERT_EQ(recorder->Count("arrived"), 1);
        EXPECT_NEAR(recorder->TimeOf("arrived") - start, c.seconds, 3 * kFrame);
        const float left = Engine::Math::Distance(TransformOf("Nodreth").Position(), TransformOf("Post").Position());
        EXPECT_LT(left, NodrethSpawner::kArriveDistance);
        EXPECT_GT(left, 0.09f - 0.3f * kFrame) << "it stops short of the post, not on it";
    }
}

TEST_F(MonsterTest, WatchingStartsThePursuitOnTheFirstFrameSeenAndNeverAgainBySight) {
    Load(MonsterLevel(0.0f));
    auto& spawner = Spawner();
    world.StepFrames(3, kFrame);
    Call(spawner, "StartWaching");
    world.StepFrames(3, kFrame);
    EXPECT_EQ(recorder->Count("pursuit"), 0) << "behind the player it is not seen";

    TurnPlayer(180.0f);
    world.Step(kFrame); // the visibility pass sees it at the end of this frame
    world.Step(kFrame); // and the spawner acts on the next
    EXPECT_EQ(recorder->Count("pursuit"), 1);
    EXPECT_TRUE(spawner.IsFollowing());
    auto& agent = Find<Engine::NavigationAgent>("Nodreth");
    EXPECT_TRUE(agent.Enabled());
    EXPECT_EQ(agent.Destination(), TransformOf("Player").Position());
    EXPECT_TRUE(Find<Engine::Animator>("Nodreth").GetBool("walking"));

    for (int look = 0; look < 3; ++look) {
        TurnPlayer(0.0f);
        world.StepFrames(2, kFrame);
        TurnPlayer(180.0f);
        world.StepFrames(2, kFrame);
    }
    EXPECT_EQ(recorder->Count("pursuit"), 1);

    // The level's navigation mesh came with the scene, though the agent was
    // switched off while it loaded: the monster closes in.
    const float before = Engine::Math::Distance(TransformOf("Nodreth").Position(), TransformOf("Player").Position());
    world.StepSeconds(2.0f, kFrame);
    const float after = Engine::Math::Distance(TransformOf("Nodreth").Position(), TransformOf("Player").Position());
    EXPECT_LT(after, before - 2.0f);
}

TEST_F(MonsterTest, ALevelWhoseOnlyAgentSleepsStillGetsItsNavigationMesh) {
    // Nothing but the disabled agent asks for the navigation layer before the load ends.
    deterministicNavigation = false;
    Load(MonsterLevel(0.0f));
    auto* nav = world.FindService<Engine::NavigationWorld>();
    ASSERT_NE(nav, nullptr);
    nav->WaitForBuild();
    world.Step(kFrame);
    EXPECT_TRUE(nav->HasMesh());
}

TEST_F(MonsterTest, ThePursuitEndsAfterItsTimeUnlessStoppedOrTheCatchCameFirst) {
    // StopNodreth is heard at once and the pending timer is heard again at 8 s.
    Load(MonsterLevel(0.0f));
    const double start = Engine::Time::TimeSinceStart();
    Call(Spawner(), "StartFollowPlayer");
    world.StepSeconds(2.0f, kFrame);
    Call(Spawner(), "StopNodreth");
    EXPECT_EQ(recorder->Count("gone"), 1);
    EXPECT_TRUE(Find<Engine::NavigationAgent>("Nodreth").isStopped);
    world.StepSeconds(7.0f, kFrame);
    ASSERT_EQ(recorder->Count("gone"), 2);
    EXPECT_NEAR(recorder->heard.back().time - start, 8.0, kFrame + 1e-3);
}

TEST_F(MonsterTest, TheCatchKillsThePlayerAndCancelsThePendingDisappearance) {
    Load(MonsterLevel(0.0f));
    Call(Spawner(), "StartFollowPlayer");
    world.StepSeconds(3.0f, kFrame);
    Call(Spawner(), "PlayerDead");
    EXPECT_EQ(recorder->Count("dead"), 1);
    world.StepSeconds(10.0f, kFrame);
    EXPECT_EQ(recorder->Count("gone"), 0);
}

TEST_F(MonsterTest, FootstepsAlternateRightFootFirst) {
    Load(MonsterLevel(0.0f));
    auto& feet = Find<Characters::Nodreth>("Nodreth");
    auto& source = Find<Engine::AudioSource>("Nodreth");
    std::vector<std::string> steps;
    for (int i = 0; i < 4; ++i) {
        Call(feet, "MakeFeetSound");
        steps.push_back(source.clip->Name().find("left") != std::string::npos ? "left" : "right");
        EXPECT_TRUE(source.IsPlaying());
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"right", "left", "right", "left"}));
}

TEST_F(MonsterTest, LookAtHoldsTheWorldOrientationUnderATurningParent) {
    Load(R"({"name": "Body", "children": [{"name": "Lamp", "components": [{"type": "Characters::LookAt"}]}]})");
    for (float yaw : {30.0f, 95.0f, 200.0f}) {
        TransformOf("Body").SetEulerAngles({10.0f, yaw, 5.0f});
        world.Step(kFrame);
        EXPECT_LT(Engine::Math::Angle(TransformOf("Lamp").Rotation(), Engine::Math::Identity()), 1e-2f) << yaw;
    }
}

} // namespace
