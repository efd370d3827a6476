// Reactions, the reaction group, the door and the contact triggers, wired as
// a scene wires them and stepped on real physics, sound and animation.
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/interaction/DoorController.h"
#include "engine/physics/CharacterMover.h"
#include "game/interaction/ReactionActiveSceneObject.h"
#include "game/interaction/ReactionAddForceRb.h"
#include "game/interaction/ReactionAudiosource.h"
#include "game/interaction/ReactionItemAdd.h"
#include "game/interaction/ReactionScene.h"
#include "game/game_flow/SceneManager.h"
#include "game/interaction/ReactionReactChildrens.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Systems::Interaction::Reactions::ReactionReactChildrens;

// The text has no comma at either end, so it goes first in the object list and the caller adds the
// comma after it. The manager has a single source, its own child, so the tests know which source a
// shared sound lands on.
constexpr const char* kPool = R"(
  {"name": "Systems", "components": [{"type": "AudioManager", "fields": {"m_audioSources": ["Systems/Source"]}}],
   "children": [{"name": "Source", "components": [{"type": "Engine::AudioSource"}]}]})";

// This returns the start times of one clip in trace order, covering the whole life of the rig. The
// clip is matched by its file name without folder or extension, and the empty default lets trace
// lines that carry no clip be passed over.
std::vector<double> SoundStarts(const Testing::SceneRig& rig, const std::string& clip) {
    std::vector<double> out;
    for (const auto& line : rig.trace.Of("sound"))
        if (line.value("clip", "") == clip) out.push_back(line["t"].get<double>());
    return out;
}

// The group waits its own second and then starts its members, so the knock with a delay of 2 is
// due at 1 + 2 = 3 s. The two members without a delay come right after the group's second, in
// child order.
TEST(Reactions, AGroupsDelayAddsToEachMembersOwnInChildOrder) {
    Testing::SceneRig rig;
    rig.WriteWav("audio/knock.wav");
    rig.Write("texts/Hello.json", R"({"fields": {"m_textEn": "Hello", "m_textSp": "Hola"}})");
    rig.Write("items/Key.json", R"({"type": "Item", "fields": {"m_itemName": "texts/Hello.json", "m_itemDescription": "texts/Hello.json"}})");
    // Every direct child of a group must carry a reaction.
    {
        // The capture is confined to this block, so the refusal expected here stays out of the log
        // that is checked for failures further down.
        Engine::LogCapture refused;
        EXPECT_FALSE(rig.Load(R"({"objects": [{"name": "Group", "components": [{"type": "ReactionReactChildrens"}],
                                 "children": [{"name": "Nothing"}]}]})", "Refused"));
        EXPECT_TRUE(refused.Contains(Engine::LogLevel::Error, "child 'Nothing' of the reaction group carries no reaction"));
    }
    ASSERT_TRUE(rig.Load(std::string(R"({"objects": [)") + kPool + R"(,
      {"name": "Group", "components": [{"type": "ReactionReactChildrens", "fields": {"m_delay": 1}}],
       "children": [
         {"name": "Knock", "components": [{"type": "ReactionClip", "fields": {"m_clip": "audio/knock.wav", "m_delay": 2, "m_targetVolume": 0.4}}]},
         {"name": "Say", "components": [{"type": "SendFeedback", "fields": {"m_languageText": "texts/Hello.json"}}]},
         {"name": "Give", "components": [{"type": "ReactionItemAdd", "fields": {"m_abstractItem": "items/Key.json"}}],
          "children": [{"name": "Grandchild", "components": [{"type": "ReactionClip", "fields": {"m_clip": "audio/knock.wav"}}]}]}]}
    ]})"));
    // Grandchildren are never members.
    auto& group = rig.Get<ReactionReactChildrens>("Group");
    // Knock, Say and Give make three. The grandchild under Give carries a reaction as well but is
    // not counted.
    EXPECT_EQ(group.Reactions().size(), 3u);

    // The capture starts after the load, so the errors it holds come from the steps and not from
    // building the scene.
    Engine::LogCapture log;
    rig.Frames(1);
    const double start = rig.Now();
    group.ReactChildrens();
    rig.Seconds(3.2f);
    const auto knocks = SoundStarts(rig, "knock");
    // The grandchild would play the same clip, so a group that reached too deep would show up here
    // as a second knock.
    ASSERT_EQ(knocks.size(), 1u);
    // Each of the two deferred steps lands on the first frame at or past its time.
    EXPECT_GE(knocks[0] - start, 3.0 - 1e-6);
    // Each of the two waits can overshoot by up to one frame, hence two frames of slack. The tiny
    // extra term absorbs rounding in the summed time.
    EXPECT_LE(knocks[0] - start, 3.0 + 2 * Testing::SceneRig::kFrame + 1e-6);
    EXPECT_FLOAT_EQ(rig.Get<Engine::AudioSource>("Systems/Source").volume, 0.4f); // through the shared player
    // The message step ran before the item step (no managers here: each is
    // a missing reference, logged in the order the steps ran).
    std::vector<std::string> failures;
    for (const auto& line : log.Lines())
        if (line.level == Engine::LogLevel::Error) failures.push_back(line.text);
    // Knock finds its manager in the pool and logs no error. Say and Give each find none and leave
    // one line, which makes the order of the steps visible.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("Say"), std::string::npos);
    EXPECT_NE(failures[1].find("Give"), std::string::npos);
}

// With no delay the push must be applied before React returns, so the velocity is read without
// stepping a frame. Gravity is off, which leaves the push as the only thing that changes the
// velocity.
TEST(Reactions, APushWithNoDelayLandsInsideTheCall) {
    for (const float delay : {0.0f, 0.5f}) {
        SCOPED_TRACE(delay);
        Testing::SceneRig rig;
        ASSERT_TRUE(rig.Load(R"({"objects": [
          {"name": "Box", "transform": {"position": [0, 5, 0]},
           "components": [{"type": "Engine::BoxCollider"}, {"type": "Engine::Rigidbody", "fields": {"m_mass": 2, "m_useGravity": false}}]},
          {"name": "Push", "components": [{"type": "ReactionAddForceRb", "fields": {
             "m_targetRigidbody": "Box", "m_targetVector": [4, 0, 0], "m_delay": )" + std::to_string(delay) + "}}]}]}"));
        rig.Frames(1);
        auto& body = rig.Get<Engine::Rigidbody>("Box");
        rig.Get<Systems::Interaction::Reactions::ReactionAddForceRb>("Push").React();
        if (delay == 0.0f) {
            // The vector (4, 0, 0) on a mass of 2 gives 4 / 2 = 2 along x.
            EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f); // impulse over mass
            continue;
        }
        EXPECT_EQ(body.Velocity().x, 0.0f);
        // This stops at 0.49 s, just short of the 0.5 s delay, and the next step carries the time
        // to 0.51 s.
        rig.Seconds(0.49f);
        EXPECT_EQ(body.Velocity().x, 0.0f);
        rig.Seconds(0.02f);
        EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
    }
}

// A second React while the first is still waiting must neither replace nor restart it. The calls
// at 0 and 0.2 s are due at 0.5 and 0.7 s.
TEST(Reactions, EveryCallSchedulesItsOwnStep) {
    Testing::SceneRig rig;
    rig.Write("texts/Key.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Key", "m_textSp": "Llave"}})");
    rig.Write("items/Key.json", R"({"type": "Item", "fields": {"m_itemName": "texts/Key.json", "m_itemDescription": "texts/Key.json"}})");
    ASSERT_TRUE(rig.Load(R"({"objects": [
      )" + Testing::SceneRig::InventoryObject("Bag", 2) + R"(,
      {"name": "Give", "components": [{"type": "ReactionItemAdd", "fields": {"m_abstractItem": "items/Key.json", "m_delay": 0.5}}]},
      {"name": "Show", "components": [{"type": "ReactionActiveSceneObject", "fields": {"m_targetSceneObject": "Bag/Screen/Slots/S1", "m_targetState": false}}]}
    ]})"));
    Engine::LogCapture log;
    rig.Frames(1);
    auto& give = rig.Get<Systems::Interaction::Reactions::ReactionItemAdd>("Give");
    give.React();
    rig.Seconds(0.2f);
    give.React();
    // The time is now 0.55 s, between the two due times, so only the first item has arrived.
    rig.Seconds(0.35f);
    EXPECT_EQ(rig.Raised("Bag", "m_onAdditem").size(), 1u);
    rig.Seconds(0.2f);
    // Both arrived; the second is the inventory's to refuse.
    EXPECT_EQ(rig.Raised("Bag", "m_onAdditem").size(), 1u);
    // This line is the proof that the second step ran at all, because the count of added items
    // stays at one whether the item was refused or was not sent.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Esta item ya existe"));

    // A zero delay still goes through the deferred call: nothing happens inside React.
    rig.Get<Systems::Interaction::Reactions::ReactionActiveSceneObject>("Show").React();
    EXPECT_TRUE(rig.Object("Bag/Screen/Slots/S1").ActiveSelf());
    rig.Frames(1);
    EXPECT_FALSE(rig.Object("Bag/Screen/Slots/S1").ActiveSelf());
}

// Both objects start with the same clip in their source, so the only difference between them is
// the collection given to the second reaction.
TEST(Reactions, ASourcePlaysItsOwnClipOrADrawFromTheCollection) {
    Testing::SceneRig rig;
    rig.WriteWav("audio/own.wav");
    rig.WriteWav("audio/drawn.wav");
    // The collection holds a single clip, which makes the draw certain.
    rig.Write("audio/Collection.json", R"({"type": "ClipCollection", "fields": {"m_clipCollection": ["audio/drawn.wav"]}})");
    ASSERT_TRUE(rig.Load(R"({"objects": [
      {"name": "Speaker", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/own.wav"}},
        {"type": "ReactionAudiosource", "fields": {"m_audioSource": "Speaker"}}]},
      {"name": "Radio", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/own.wav"}},
        {"type": "ReactionAudiosource", "fields": {"m_audioSource": "Radio", "m_clipCollection": "audio/Collection.json"}}]}
    ]})"));
    rig.Frames(1);
    rig.Get<Systems::Interaction::Reactions::ReactionAudiosource>("Speaker").React();
    rig.Get<Systems::Interaction::Reactions::ReactionAudiosource>("Radio").React();
    rig.Frames(1);
    EXPECT_EQ(rig.Get<Engine::AudioSource>("Speaker").clip->Name(), "own");
    EXPECT_TRUE(rig.Get<Engine::AudioSource>("Speaker").IsPlaying());
    // The drawn clip takes the place of the source's own clip and stays there after the reaction.
    // Without a collection, as on the speaker, the clip is left as it was.
    EXPECT_EQ(rig.Get<Engine::AudioSource>("Radio").clip->Name(), "drawn");
    EXPECT_TRUE(rig.Get<Engine::AudioSource>("Radio").IsPlaying());
}

// Closed is only the starting state, since no transition leads back to it. From the first tap on,
// the door moves between Opening and Closing, driven by "IsOpen" alone, and no transition waits
// for a clip to finish.
constexpr const char* kDoorController = R"({
  "type": "Engine::AnimatorController",
  "parameters": [{"name": "IsOpen", "type": "Bool"}],
  "defaultState": "Closed",
  "states": [{"name": "Closed", "length": 1}, {"name": "Opening", "length": 1}, {"name": "Closing", "length": 1}],
  "transitions": [
    {"from": "Closed", "to": "Opening", "conditions": [{"parameter": "IsOpen", "mode": "If"}]},
    {"from": "Opening", "to": "Closing", "conditions": [{"parameter": "IsOpen", "mode": "IfNot"}]},
    {"from": "Closing", "to": "Opening", "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]
})";

// The door keeps its state in the animator's "IsOpen". The listener added below reads that value
// while the opening event is being raised, which fixes the order inside DoorWasInteracted: event
// first, then the new value.
TEST(Door, EachTapTogglesAndTheEventSeesTheOldState) {
    Testing::SceneRig rig;
    rig.Write("animation/Door.json", kDoorController);
    ASSERT_TRUE(rig.Load(R"({"objects": [
      {"name": "Door", "components": [
        {"type": "Engine::Animator", "fields": {"controller": "animation/Door.json"}},
        {"type": "DoorController", "fields": {"m_aniamtorDoor": "Door",
          "m_onDoorOpen": [], "m_onDoorClose": []}}]}
    ]})"));
    auto& door = rig.Get<Systems::Others::Door::DoorController>("Door");
    auto& animator = rig.Get<Engine::Animator>("Door");
    rig.Frames(2);
    // What a callback of the opening event reads of "IsOpen".
    int readWhileRaising = -1;
    // The event is reached by its field name through the type registry. The cast from the address
    // is not checked, so the field must really be a SceneEvent under exactly this name.
    auto& onOpen = const_cast<Engine::SceneEvent&>(
        *static_cast<Engine::SceneEvent*>(Engine::TypeRegistry::Instance()
                                              .Find<Systems::Others::Door::DoorController>()
                                              ->FindField("m_onDoorOpen")
                                              ->address(door)));
    onOpen.AddListener([&] { readWhileRaising = animator.GetBool("IsOpen") ? 1 : 0; });

    const char* expected[] = {"Opening", "Closing", "Opening"};
    for (int tap = 0; tap < 3; ++tap) {
        door.DoorWasInteracted();
        // Taps 0, 1 and 2 leave "IsOpen" true, false and true. The value is already set when the
        // call returns, whereas the animator's state needs the frame that follows.
        EXPECT_EQ(animator.GetBool("IsOpen"), tap % 2 == 0);
        rig.Frames(1);
        EXPECT_EQ(animator.CurrentState(), expected[tap]);
    }
    // Zero means the listener still saw a closed door. Scene wiring that reads the animator during
    // this event depends on that order.
    EXPECT_EQ(readWhileRaising, 0);
    EXPECT_EQ(rig.Raised("Door", "m_onDoorOpen").size(), 2u);
    EXPECT_EQ(rig.Raised("Door", "m_onDoorClose").size(), 1u);
}

// A box slides through a trigger volume first, then the player walks through twice.
TEST(ContactTriggers, AOneShotVolumeFiresForThePlayersFirstEntryAndSwitchesOff) {
    // Both modes run the same course, so the setting m_isLoopeable is the only cause of the
    // different counts.
    for (const bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "repeating" : "one-shot");
        Testing::SceneRig rig;
        ASSERT_TRUE(rig.Load(std::string(R"({"objects": [
          {"name": "Volume", "components": [{"type": "Engine::BoxCollider", "fields": {"m_isTrigger": true, "m_size": [2, 2, 2]}},
            {"type": "InteractableOnTrigger", "fields": {"m_isLoopeable": )") + (loops ? "true" : "false") + R"(,
             "m_onTrigger": [{"object": "Volume", "type": "SceneObject", "method": "SetActive", "argument": true}]}}]},
          {"name": "Box", "transform": {"position": [-5, 0, 0]},
           "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [0.5, 0.5, 0.5]}},
                          {"type": "Engine::Rigidbody", "fields": {"m_useGravity": false}}]},
          {"name": "Player", "tag": "Player", "transform": {"position": [0, 0, -5]},
           "components": [{"type": "Engine::CharacterMover", "fields": {"m_height": 1, "m_radius": 0.3}}]}
        ]})"));
        rig.Frames(1);
        rig.Get<Engine::Rigidbody>("Box").SetVelocity({10, 0, 0});
        // At a speed of 10 for 1.2 s the box travels from x = -5 to about 7, right through the
        // volume, which spans -1 to 1. It ends clear of the player's path along z.
        rig.Seconds(1.2f);
        // The box lacks the player tag, so it must not raise the event. In the one-shot case it
        // must not use up the single shot either, which the count after the player's walk
        // confirms.
        EXPECT_TRUE(rig.Raised("Volume", "m_onTrigger").empty());
        auto& mover = rig.Get<Engine::CharacterMover>("Player");
        for (int pass = 0; pass < 2; ++pass) {
            const float direction = pass == 0 ? 1.0f : -1.0f;
            // Fifty moves of 0.2 carry the player 10 units, from z = -5 to 5 on the first pass and
            // back again on the second, so each pass enters the volume once.
            for (int i = 0; i < 50; ++i) {
                mover.Move({0, 0, direction * 0.2f});
                rig.Frames(1);
            }
        }
        EXPECT_EQ(rig.Raised("Volume", "m_onTrigger").size(), loops ? 2u : 1u);
        // The one-shot turns off its collider and not its object. The repeating volume keeps its
        // collider enabled for later entries.
        EXPECT_EQ(rig.Get<Engine::BoxCollider>("Volume").Enabled(), loops);
    }
}

// The wall keeps the default setting and the bell is set to fire once. Two movers of the same
// size, one tagged and one not, separate the check of the tag from the counting of shots.
TEST(ContactTriggers, ARepeatingBumpFiresEveryTimeAndOnlyForThePlayer) {
    Testing::SceneRig rig;
    ASSERT_TRUE(rig.Load(R"({"objects": [
      {"name": "Wall", "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [4, 4, 0.2]}},
        {"type": "InteractableOnCollision"}]},
      {"name": "Bell", "transform": {"position": [10, 0, 0]},
       "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [4, 4, 0.2]}},
        {"type": "InteractableOnCollision", "fields": {"m_isLoopeable": false}}]},
      {"name": "Player", "tag": "Player", "transform": {"position": [0, 0, -2]},
       "components": [{"type": "Engine::CharacterMover", "fields": {"m_height": 1, "m_radius": 0.3}}]},
      {"name": "Ghost", "transform": {"position": [10, 0, -2]},
       "components": [{"type": "Engine::CharacterMover", "fields": {"m_height": 1, "m_radius": 0.3}}]}
    ]})"));
    rig.Frames(1);
    auto bump = [&](const std::string& who) {
        auto& mover = rig.Get<Engine::CharacterMover>(who);
        // The player starts at z = -2 and asks for 15 × 0.3 = 4.5, far more than the way to the
        // wall's face at -0.1. It therefore keeps pushing for several frames, and all of that must
        // count as one bump.
        for (int i = 0; i < 15; ++i) { mover.Move({0, 0, 0.3f}); rig.Frames(1); }
        // Backing off by 3 units breaks the contact. The next run of 4.5 is still long enough to
        // reach the wall again.
        for (int i = 0; i < 10; ++i) { mover.Move({0, 0, -0.3f}); rig.Frames(1); }
    };
    for (int i = 0; i < 3; ++i) bump("Player");
    EXPECT_EQ(rig.Raised("Wall", "m_onCollision").size(), 3u);
    // Untagged bumps do not use up the one-shot bell; the player's first does, the second is ignored.
    bump("Ghost");
    EXPECT_TRUE(rig.Raised("Bell", "m_onCollision").empty());
    // The player takes the ghost's starting place in front of the bell, and the ghost is switched
    // off so that it cannot touch the bell or the player.
    rig.Object("Player").GetTransform().SetPosition({10, 0, -2});
    rig.Object("Ghost").SetActive(false);
    bump("Player");
    bump("Player");
    EXPECT_EQ(rig.Raised("Bell", "m_onCollision").size(), 1u);
}

} // namespace

namespace {

// The boot scene's manager, kept across loads, takes the scene reaction's load.
TEST(Reactions, ASceneReactionLoadsThroughTheSceneManagerAndSaysSoWithoutOne) {
    // One capture spans both halves. The check for zero errors therefore has to come before the
    // second half, and the message looked for at the end can only come from the level without a
    // manager.
    Engine::LogCapture log;
    {
        Testing::SceneRig rig;
        rig.world.Service<Engine::SceneLoader>().SetDeterministic(true); // a load ends in the frame it was asked for
        rig.Write("scenes/Cellar.json", R"({"objects": [{"name": "Cellar"}]})");
        rig.Write("scenes/Hall.json", R"({"objects": [
          {"name": "Stairs", "components": [{"type": "ReactionScene", "fields": {"m_sceneToLoad": "Cellar", "m_dealy": 0.5}}]}]})");
        // The manager's background and image are the same object here, which is enough for a fade.
        // The short transition of 0.1 s keeps the waits below small.
        ASSERT_TRUE(rig.Load(R"({"objects": [
          {"name": "Boot", "components": [{"type": "DDOL"},
            {"type": "SceneManager", "fields": {"m_startingScene": "Hall", "m_background": "Boot/Fade",
              "m_imageToChangecolor": "Boot/Fade", "m_transitionTime": 0.1}}],
           "children": [{"name": "Fade", "active": false, "components": [{"type": "Engine::Image"}]}]}
        ]})", "Boot"));
        // The boot scene asks for Hall by itself. Half a second covers the fade out, the load and
        // the fade in, so the reaction starts from a settled scene.
        rig.Seconds(0.5f);
        ASSERT_NE(rig.world.FindScene("Hall"), nullptr);
        rig.Get<Systems::Interaction::Reactions::ReactionScene>("Stairs").React();
        // The reaction waits 0.5 s before it asks the manager, so at 0.45 s Hall must still be
        // loaded.
        rig.Seconds(0.45f);
        EXPECT_NE(rig.world.FindScene("Hall"), nullptr);
        // The total is now 0.95 s: 0.5 s of delay, 0.1 s of fading to black, and time to spare for
        // the load.
        rig.Seconds(0.5f);
        EXPECT_EQ(rig.world.FindScene("Hall"), nullptr);
        EXPECT_NE(rig.world.FindScene("Cellar"), nullptr);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    }

    // A level tried on its own has no manager: one line, and the level stays.
    Testing::SceneRig alone;
    alone.Write("scenes/Cellar.json", R"({"objects": [{"name": "Cellar"}]})");
    ASSERT_TRUE(alone.Load(R"({"objects": [
      {"name": "Stairs", "components": [{"type": "ReactionScene", "fields": {"m_sceneToLoad": "Cellar"}}]}]})", "Hall"));
    alone.Get<Systems::Interaction::Reactions::ReactionScene>("Stairs").React();
    alone.Seconds(0.1f);
    // The missing manager is reported as information and not as an error, and the request is
    // dropped: Cellar is not loaded by some other way.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "No scene manager to load \"Cellar\""));
    EXPECT_EQ(alone.world.FindScene("Cellar"), nullptr);
}

} // namespace
