// The look ray and the prompt: what lies straight ahead within reach, checked
// ten times a second on real colliders, and the button that follows it.
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/interaction/RayToInteract.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Systems::Interaction::RayToInteract;
using Systems::Interaction::Abstract::Interactable;

// The eye looks down +z from (0, 1, 0); thin crates stand in front of it.
std::string Room(const std::string& extra, float reach = 2.0f) {
    // The extra objects are spliced in right after the Hud, so each piece passed in must begin
    // with its own comma. The prompt starts inactive, so a later "shown" in its history comes from
    // the running code and not from the scene file.
    return R"({"objects": [
      {"name": "Eye", "transform": {"position": [0, 1, 0]},
       "components": [{"type": "RayToInteract", "fields": {"m_rayOrigin": "Eye", "m_distanceTointeract": )" +
           std::to_string(reach) + R"(}}]},
      {"name": "Hud", "components": [{"type": "InteractableHud", "fields": {"m_interactionButton": "Hud/Prompt"}}],
       "children": [{"name": "Prompt", "active": false, "components": [{"type": "Engine::Button"}]}]})" +
           extra + "]}";
}

// The text begins with a comma so that crates can be chained after the Hud or after one another.
// The box is 0.1 deep, so a crate placed at z = 1.5 shows its near face at 1.45. The last argument
// is one listener entry for m_onInteract, and when empty it leaves the list empty.
std::string Crate(const std::string& name, float x, float z, const std::string& more = "") {
    return R"(, {"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", 1, " +
           std::to_string(z) + R"(]},
      "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [0.4, 0.4, 0.1]}},
                     {"type": "InteractableNormal", "fields": {"m_onInteract": [)" + more + "]}}]}";
}

// Counts the announcements while it lives.
struct Announcements {
    int news = 0, clears = 0;
    // The handles are kept because both events are reached through the class and not through a
    // rig. The listeners capture this object, so they have to be taken off before it goes.
    Engine::Event<RayToInteract::SendInteraction>::Handle newHandle;
    Engine::Event<RayToInteract::RayToInteractEvents>::Handle clearHandle;
    Announcements() {
        newHandle = RayToInteract::OnInteractionNew.Add([this](Engine::Ref<Interactable>) { ++news; });
        clearHandle = RayToInteract::OnInteractionClear.Add([this] { ++clears; });
    }
    // Without the removal, a later test's ray would call listeners that point at a destroyed
    // counter.
    ~Announcements() {
        RayToInteract::OnInteractionNew.Remove(newHandle);
        RayToInteract::OnInteractionClear.Remove(clearHandle);
    }
};

// Each case builds its own rig. A crate 1.5 ahead is inside a reach of 2, one at 2.5 is outside
// it, and the same 2.5 comes inside when the reach grows to 3, so the field decides and not a
// fixed length.
TEST(LookRay, ShowsThePromptOnlyForAnInteractableWithinReach) {
    struct Case {
        float distance;
        float reach;
        bool shown;
    };
    for (const Case c : {Case{1.5f, 2.0f, true}, Case{2.5f, 2.0f, false}, Case{2.5f, 3.0f, true}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " ahead, reach " + std::to_string(c.reach));
        Testing::SceneRig rig;
        ASSERT_TRUE(rig.Load(Room(Crate("Crate", 0, c.distance), c.reach)));
        rig.Seconds(0.99f);
        EXPECT_FALSE(rig.Object("Hud/Prompt").ActiveSelf()); // the first second stays quiet
        // This brings the total to 1.10 s, enough for a check after the quiet first second.
        rig.Seconds(0.11f);
        EXPECT_EQ(rig.Object("Hud/Prompt").ActiveSelf(), c.shown);
        if (!c.shown) continue;
        for (int tap = 1; tap <= 3; ++tap) {
            rig.Get<Engine::Button>("Hud/Prompt").Press();
            // The raised list grows over the rig's life, so three taps give sizes 1, 2 and 3. A
            // listener added again at each check would raise more than once per tap.
            EXPECT_EQ(rig.Raised("Crate", "m_onInteract").size(), static_cast<size_t>(tap));
        }
    }
}

TEST(LookRay, AnnouncesATargetOnceAndClearsOnEveryEmptyCheck) {
    Testing::SceneRig rig;
    // The counter must exist before the scene loads, or the clear sent at the start would be
    // missed.
    Announcements heard;
    ASSERT_TRUE(rig.Load(Room(Crate("Crate", 0, 1.5f) + R"(,
      {"name": "Wall", "transform": {"position": [3, 1, 0]},
       "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [0.2, 3, 3]}}]})")));
    rig.Frames(1);
    EXPECT_EQ(heard.clears, 1); // once at start, so the prompt starts hidden
    // After the quiet second this leaves about ten seconds, roughly a hundred checks of the same
    // crate, yet the count of announcements stays at one.
    rig.Seconds(11.0f);
    EXPECT_EQ(heard.news, 1);
    EXPECT_EQ(heard.clears, 1);

    // Turned to a plain wall: a clear every 0.1 s, and the prompt hides.
    rig.Object("Eye").GetTransform().SetEulerAngles({0, 90, 0});
    rig.Seconds(1.0f);
    // Ten checks in one second add about ten clears to the one from the start. The margin of one
    // allows for where the turn falls between two checks.
    EXPECT_NEAR(heard.clears, 11, 1);
    EXPECT_EQ(heard.news, 1);
    EXPECT_FALSE(rig.Object("Hud/Prompt").ActiveSelf());
    // About ten clears give a single "hidden", so repeated clears do not hide the prompt again,
    // and the clear at the start adds no entry for a prompt that was already inactive.
    EXPECT_EQ(rig.Visibility("Hud/Prompt"), (std::vector<std::string>{"shown", "hidden"}));
}

// Both candidates lie within the reach of 2: the board's face is at 0.95 and the crate's at 1.55.
// The search must neither climb from the board to its parent shelf nor pass through the board to
// the crate.
TEST(LookRay, OnlyTheHitCollidersOwnObjectCounts) {
    Testing::SceneRig rig;
    Announcements heard;
    // An interactable on the parent of the collider, and one behind a nearer plain board.
    ASSERT_TRUE(rig.Load(Room(R"(,
      {"name": "Shelf", "components": [{"type": "InteractableNormal"}],
       "children": [{"name": "Board", "transform": {"position": [0, 1, 1.0]},
                     "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [0.4, 0.4, 0.1]}}]}]})" +
                             Crate("Behind", 0, 1.6f))));
    rig.Seconds(2.0f);
    EXPECT_EQ(heard.news, 0);
    EXPECT_FALSE(rig.Object("Hud/Prompt").ActiveSelf());
}

// The crates are 0.4 wide and centred at x = -1 and x = 1, so the eye at x = 0 faces neither.
// Moving the eye sideways puts exactly one of them straight ahead.
TEST(LookRay, TurningStraightFromOneToAnotherKeepsThePromptAndRewiresIt) {
    Testing::SceneRig rig;
    Announcements heard;
    ASSERT_TRUE(rig.Load(Room(Crate("A", -1.0f, 1.5f) + Crate("B", 1.0f, 1.5f))));
    rig.Object("Eye").GetTransform().SetPosition({-1, 1, 0});
    rig.Seconds(1.05f);
    ASSERT_TRUE(rig.Object("Hud/Prompt").ActiveSelf());
    // The count is taken here because clears from the start of the scene are already in it. Only
    // the difference across the move matters.
    const int clears = heard.clears;
    rig.Object("Eye").GetTransform().SetPosition({1, 1, 0});
    rig.Seconds(0.2f);
    EXPECT_EQ(heard.news, 2);
    EXPECT_EQ(heard.clears, clears); // no clear between A and B
    EXPECT_EQ(rig.Visibility("Hud/Prompt"), (std::vector<std::string>{"shown"}));
    rig.Get<Engine::Button>("Hud/Prompt").Press();
    // A's listener must be gone once B is the target, otherwise one tap would act on both crates.
    EXPECT_EQ(rig.Raised("A", "m_onInteract").size(), 0u);
    EXPECT_EQ(rig.Raised("B", "m_onInteract").size(), 1u);
}

// The crate's own m_onInteract deactivates it, so its collider is gone when the next check runs,
// at most 0.1 s later.
TEST(LookRay, ATapThatHidesTheObjectClearsThePromptAtTheNextCheck) {
    Testing::SceneRig rig;
    ASSERT_TRUE(rig.Load(Room(Crate("Note", 0, 1.5f,
                                    R"({"object": "Note", "type": "SceneObject", "method": "SetActive", "argument": false})"))));
    rig.Seconds(1.05f);
    ASSERT_TRUE(rig.Object("Hud/Prompt").ActiveSelf());
    rig.Get<Engine::Button>("Hud/Prompt").Press();
    rig.Seconds(0.1f);
    EXPECT_FALSE(rig.Object("Hud/Prompt").ActiveSelf());
    // The scene's own wiring of the button stays; only the code's listener went.
    EXPECT_EQ(rig.Get<Engine::Button>("Hud/Prompt").onClick.ListenerCount(), 0u);
}

} // namespace
