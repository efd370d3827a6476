// What interaction and inventory pieces need of their data, refused when a scene loads.
#include "engine/core/Log.h"
#include "engine/scenario/Validate.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Each case puts one faulty object into a scene of its own; the load has to fail and the log has
// to name the fault.
TEST(InteractionRules, BadWiringIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* objects;
        // A piece of the expected error, matched anywhere in the logged text.
        const char* says;
    };
    // The door's controller does have a parameter, but it is a trigger called Open, not the bool
    // IsOpen. The step has a collider that is not marked as a trigger. The last case has two
    // faults, a missing clip and a delay of -1, and looks for the second, so the missing clip must
    // not keep the delay from being reported.
    const Case cases[] = {
        {R"({"name": "Eye", "components": [{"type": "RayToInteract"}]})", "fields.m_rayOrigin: must name"},
        {R"({"name": "Door", "components": [{"type": "Engine::Animator", "fields": {"controller": "animation/Plain.json"}},
             {"type": "DoorController", "fields": {"m_aniamtorDoor": "Door"}}]})",
         "its controller has no bool parameter \"IsOpen\""},
        {R"({"name": "Step", "components": [{"type": "Engine::BoxCollider"}, {"type": "InteractableOnTrigger"}]})",
         "first collider to be a trigger volume"},
        {R"({"name": "Bump", "components": [{"type": "InteractableOnCollision"}]})", "needs a collider"},
        {R"({"name": "Say", "components": [{"type": "ReactionClip", "fields": {"m_clip": null}}]})", "fields.m_clip: must name"},
        {R"({"name": "Say", "components": [{"type": "ReactionClip", "fields": {"m_clip": null, "m_delay": -1}}]})",
         "fields.m_delay: must be at least 0, is -1 (seconds)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // A new rig for each case keeps files and objects of one from reaching the next.
        Testing::SceneRig rig;
        // Only the door case refers to this controller, but it has to be on disk before the load
        // that looks for it.
        rig.Write("animation/Plain.json", R"({"type": "Engine::AnimatorController", "parameters": [{"name": "Open", "type": "Trigger"}],
            "states": [{"name": "Idle", "length": 1}]})");
        Engine::LogCapture log;
        EXPECT_FALSE(rig.Load(std::string(R"({"objects": [)") + c.objects + "]}"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says));
    }
}

// A reaction's step is its own deferred call: wired from a scene event it
// would skip the designer's delay, so the load and validate refuse it by name.
TEST(InteractionRules, AReactionsDeferredStepCannotBeWiredOnlyItsReact) {
    const struct {
        const char* type;
        // Spelled exactly as the scene refers to the method, ReactWithDealy included; a corrected
        // spelling here would no longer match the name the refusal is about.
        const char* step;
        const char* wire;
    } cases[] = {
        {"ReactionActiveSceneObject", "SetState", "React"},   {"ReactionAddForceRb", "ReactWithDelay", "React"},
        {"ReactionAudiosource", "ReactWithDelay", "React"},   {"ReactionClip", "PlayAsSimplesound", "React"},
        {"ReactionItemAdd", "ReactWithDelay", "React"},       {"ReactionItemRemove", "ReactWithDelay", "React"},
        {"ReactionNote", "ReactWithDealy", "React"},          {"ReactionScene", "ReactWithDelay", "React"},
        {"SendFeedback", "ReactWithDelay", "React"},
        {"ReactionReactChildrens", "ReactChildrensWithDelay", "ReactChildrens"},
    };
    // The index 2 is the InteractableOnTrigger in the scene built below, after the collider and
    // the reaction. Reordering those components means changing this path.
    const std::string where = "objects[0].components[2].fields.m_onTrigger[0].method";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Testing::SceneRig rig;
        // Builds an object whose trigger calls a method on its own reaction. The collider is
        // marked as a trigger volume to meet the rule for InteractableOnTrigger, which leaves the
        // method name as the fault under test.
        auto scene = [&](const std::string& method) {
            return std::string(R"({"objects": [{"name": "Step", "components": [
                {"type": "Engine::BoxCollider", "fields": {"m_isTrigger": true}}, {"type": ")") + c.type + R"("},
                {"type": "InteractableOnTrigger", "fields": {"m_onTrigger": [
                  {"object": "Step", "type": ")" + c.type + R"(", "method": ")" + method + R"("}]}}]}]})";
        };
        // Only the start and the end of the message are fixed; the wording between them may change
        // without breaking the test.
        const std::string says = std::string("method '") + c.step + "' of ";
        const std::string instead = std::string("; wire '") + c.wire + "' instead";
        Engine::LogCapture log;
        EXPECT_FALSE(rig.Load(scene(c.step)));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, where + ": " + says));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, instead));
        // Validation of the scene file must give the same refusal as the load, here with the place
        // and the message in separate fields instead of one log line.
        const auto errors = Engine::ValidateFile(rig.folder.File("scenes/Test.json"));
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const Engine::LoadError& e) {
            return e.where == where && e.message.starts_with(says) && e.message.ends_with(instead);
        }));
        // What it names instead wires without a word about the method.
        log.Clear();
        // The result is left unchecked because the reaction has no fields filled in, so the load
        // may object to something else. What matters is that no error names the method. The log
        // was cleared first, or the earlier refusal would still be found.
        rig.Load(scene(c.wire));
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "m_onTrigger[0].method"));
    }
}

// Starts from a bag with two slots and breaks one thing per case by replacing a piece of its JSON
// text.
TEST(InteractionRules, AnInventoryNeedsAWidgetWithAPictureAndAButtonForEverySlotAndALabelOnItsEquipButton) {
    struct Case {
        const char* from;
        const char* to;
        const char* says;
    };
    // The first case grows the slot list to three while two widgets remain. The second takes the
    // Button from S1 but leaves its Image, and the third removes the child that carries the
    // label's text.
    const Case cases[] = {
        {"[null, null]", "[null, null, null]", "has 2 slot widgets for 3 slots"},
        {R"("name": "S1", "components": [{"type": "Engine::Image"}, {"type": "Engine::Button"}])",
         R"("name": "S1", "components": [{"type": "Engine::Image"}])", "slot widget 'S1' needs an Image and a Button"},
        {R"("children": [{"name": "Label", "components": [{"type": "Engine::Text"}]}])", R"("children": [])",
         "has no text, on itself or below, for its label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Testing::SceneRig rig;
        std::string bag = Testing::SceneRig::InventoryObject("Bag", 2);
        // If the rig's text changes and the piece is no longer there, the test stops here with a
        // clear failure; replace would otherwise throw on the npos position.
        ASSERT_NE(bag.find(c.from), std::string::npos);
        bag.replace(bag.find(c.from), std::string(c.from).size(), c.to);
        Engine::LogCapture log;
        EXPECT_FALSE(rig.Load(R"({"objects": [)" + bag + "]}"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says));
    }
}

} // namespace
