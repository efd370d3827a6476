// What interaction and inventory pieces need of their data, refused when a scene loads.
#include "engine/core/Log.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case is a scene with one fault. The load must return false and the error log must hold the
// expected words, so a scene refused for another reason still fails the test.
TEST(InteractionRules, BadWiringIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* objects;
        const char* says;
    };
    const Case cases[] = {
        {R"({"name": "Eye", "components": [{"type": "RayToInteract"}]})", "fields.m_rayOrigin: must name"},
        {R"({"name": "Door", "components": [{"type": "Engine::Animator", "fields": {"controller": "animation/Plain.json"}},
             {"type": "DoorController", "fields": {"m_aniamtorDoor": "Door"}}]})",
         "its controller has no bool parameter \"IsOpen\""},
        {R"({"name": "Step", "components": [{"type": "Engine::BoxCollider"}, {"type": "InteractableOnTrigger"}]})",
         "first collider to be a trigger volume"},
        {R"({"name": "Bump", "components": [{"type": "InteractableOnCollision"}]})", "needs a collider"},
        {R"({"name": "Say", "components": [{"type": "ReactionClip", "fields": {"m_clip": null}}]})", "fields.m_clip: must name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // A new rig for each case clears the asset cache and writes to its own folder, so nothing
        // loaded by the case before is reused.
        Testing::SceneRig rig;
        // Only the Door case names this controller. Its one parameter is a Trigger called Open, so
        // a search for a bool called IsOpen finds nothing.
        rig.Write("animation/Plain.json", R"({"type": "Engine::AnimatorController", "parameters": [{"name": "Open", "type": "Trigger"}],
            "states": [{"name": "Idle", "length": 1}]})");
        Engine::LogCapture log;
        EXPECT_FALSE(rig.Load(std::string(R"({"objects": [)") + c.objects + "]}"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says));
    }
}

// Every case takes the same two-slot bag and spoils one part of its JSON by text replacement. In
// the first, a third null makes three slots while two widgets remain, hence 2 for 3.
TEST(InteractionRules, AnInventoryNeedsAWidgetWithAPictureAndAButtonForEverySlotAndALabelOnItsEquipButton) {
    struct Case {
        const char* from;
        const char* to;
        const char* says;
    };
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
        // The searched text must match what InventoryObject writes, character for character.
        // Without this check a changed layout would pass npos to replace, which throws
        // std::out_of_range.
        ASSERT_NE(bag.find(c.from), std::string::npos);
        bag.replace(bag.find(c.from), std::string(c.from).size(), c.to);
        Engine::LogCapture log;
        EXPECT_FALSE(rig.Load(R"({"objects": [)" + bag + "]}"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.says));
    }
}

} // namespace
