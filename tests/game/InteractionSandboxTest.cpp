// The interaction sandbox played end to end: the real nodreth binary runs the
// interaction_* scenarios in tests/scenarios/ on
// assets/scenes/InteractionSandbox.json, and the trace shows what a player
// would see and hear.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Testing::PlayScenario;

// Times of the "shown"/"hidden" lines of `object`, as "shown@6.2".
std::vector<std::string> Visibility(const Testing::ScenarioOutcome& r, const std::string& object) {
    std::vector<std::string> out;
    for (const auto& line : r.trace)
        if ((line["event"] == "shown" || line["event"] == "hidden") && line["object"] == object)
            out.push_back(line["event"].get<std::string>());
    return out;
}

std::vector<double> Raised(const Testing::ScenarioOutcome& r, const std::string& object, const std::string& field) {
    std::vector<double> out;
    for (const auto& line : r.Of("sceneEvent"))
        if (line["object"] == object && line["field"] == field) out.push_back(line["t"].get<double>());
    return out;
}

std::vector<std::string> States(const Testing::ScenarioOutcome& r, const std::string& object) {
    std::vector<std::string> out;
    for (const auto& line : r.Of("animation"))
        if (line["object"] == object) out.push_back(line["state"].get<std::string>());
    return out;
}

bool Sounded(const Testing::ScenarioOutcome& r, const std::string& clip) {
    for (const auto& line : r.Of("sound"))
        if (line.value("clip", "") == clip) return true;
    return false;
}

TEST(InteractionSandbox, TheSceneAndItsScenariosAreClean) {
    Testing::ExpectValid("assets/scenes/InteractionSandbox.json tests/scenarios/interaction_*.json");
}

TEST(InteractionSandbox, TheDoorOpensAndClosesByTapsAndThePromptHidesAtAWall) {
    const auto r = PlayScenario("interaction_door");
    const auto prompt = r.Probes("Hud/Interact");
    ASSERT_EQ(prompt.size(), 3u);
    EXPECT_TRUE(prompt[0]["activeSelf"]);  // before the door
    EXPECT_TRUE(prompt[1]["activeSelf"]);  // still, after a tap
    EXPECT_FALSE(prompt[2]["activeSelf"]); // turned to the wall, out of reach
    EXPECT_EQ(Raised(r, "Rooms/Door", "m_onDoorOpen").size(), 1u);
    EXPECT_EQ(Raised(r, "Rooms/Door", "m_onDoorClose").size(), 1u);
    EXPECT_EQ(States(r, "Rooms/Door"), (std::vector<std::string>{"Closed", "Opening", "Open", "Closing", "Closed"}));
    EXPECT_TRUE(Sounded(r, "door_open"));
    EXPECT_TRUE(Sounded(r, "door_close"));
}

TEST(InteractionSandbox, TheNoteReadsInSpanishAndItsCloseControlHidesIt) {
    const auto r = PlayScenario("interaction_note");
    const auto note = r.Probes("Hud/Note");
    ASSERT_EQ(note.size(), 2u);
    EXPECT_TRUE(note[0]["activeSelf"]);
    EXPECT_FALSE(note[1]["activeSelf"]);
    std::string words;
    for (const auto& line : r.Of("text"))
        if (line["object"] == "Hud/Note/Text") words = line["text"];
    EXPECT_EQ(words.rfind("La puerta del fondo está cerrada.", 0), 0u) << words;
    EXPECT_TRUE(Sounded(r, "paper"));
}

TEST(InteractionSandbox, TheKeyOpensTheLockedDoorAndTheMessagesHideFiveSecondsAfterTheLast) {
    const auto r = PlayScenario("interaction_key");
    EXPECT_EQ(Visibility(r, "Rooms/Key"), (std::vector<std::string>{"hidden"}));
    EXPECT_EQ(Raised(r, "Rooms/ClosetDoor/Lock", "m_onInteract").size(), 2u);
    EXPECT_TRUE(Sounded(r, "door_locked"));
    // "It is locked" twice, three seconds apart: the panel goes five seconds after the second.
    const auto messages = Raised(r, "Systems", "m_onShowMessage");
    ASSERT_GE(messages.size(), 3u);
    double hiddenAt = -1;
    for (const auto& line : r.Of("hidden"))
        if (line["object"] == "Hud/Messages/Panel" && hiddenAt < 0) hiddenAt = line["t"].get<double>();
    EXPECT_NEAR(hiddenAt - messages[2], 5.0, 0.06);
    const auto panel = r.Probes("Hud/Messages/Panel");
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_TRUE(panel[0]["activeSelf"] && panel[1]["activeSelf"]);

    // The key, used from the inventory on the lock, leaves the bag and opens the door; a tap closes it.
    EXPECT_EQ(Raised(r, "Rooms/ClosetDoor/Lock", "m_onCorrectItem").size(), 1u);
    std::vector<json> slots;
    for (const auto& line : r.Of("probe"))
        if (line.value("field", "") == "m_abstractItems") slots.push_back(line["value"]);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0], json::parse(R"(["items/Key.json", null, null, null])"));
    EXPECT_EQ(slots[1], json::parse(R"([null, null, null, null])"));
    EXPECT_FALSE(r.Probes("Hud/Inventory/Screen").at(0)["activeSelf"]);
    EXPECT_FALSE(r.Probes("Rooms/ClosetDoor/Lock").at(0)["activeSelf"]);
    EXPECT_EQ(States(r, "Rooms/ClosetDoor"), (std::vector<std::string>{"Closed", "Opening", "Open", "Closing", "Closed"}));
}

TEST(InteractionSandbox, TheLampSwitchesThePlayersLightOnAndOff) {
    const auto r = PlayScenario("interaction_lamp");
    EXPECT_EQ(Visibility(r, "Rooms/Lamp"), (std::vector<std::string>{"hidden"}));
    std::vector<std::string> labels;
    for (const auto& line : r.Of("probe"))
        if (line.value("field", "") == "text") labels.push_back(line["value"]);
    EXPECT_EQ(labels, (std::vector<std::string>{"Equipp", "Unequipp"}));
    EXPECT_EQ(Visibility(r, "Player/Camera/Lamp/Beam"), (std::vector<std::string>{"shown", "hidden"}));
    const auto beam = r.Probes("Player/Camera/Lamp/Beam");
    ASSERT_EQ(beam.size(), 2u);
    EXPECT_TRUE(beam[0]["activeSelf"]);
    EXPECT_FALSE(beam[1]["activeSelf"]);
    EXPECT_TRUE(Sounded(r, "lamp_click"));
}

TEST(InteractionSandbox, TheTriggerKnocksTheBoxOverOnceForThePlayerAndNeverForTheBox) {
    const auto r = PlayScenario("interaction_trigger");
    // The box sits in the volume from the start; the player crosses it three times.
    EXPECT_EQ(Raised(r, "Rooms/KnockTrigger", "m_onTrigger").size(), 1u);
    const auto box = r.Probes("Rooms/Box");
    ASSERT_EQ(box.size(), 2u);
    EXPECT_LT(box[1]["position"][0].get<double>(), box[0]["position"][0].get<double>() - 0.5); // off the table
    EXPECT_LT(box[1]["position"][1].get<double>(), 0.5);                                     // on the floor
    EXPECT_TRUE(Sounded(r, "box_thud"));
    const auto player = r.Probes("Player");
    ASSERT_EQ(player.size(), 1u);
    EXPECT_GT(player[0]["position"][2].get<double>(), 2.7); // past the volume again
}

// The game's own ad router, kept from the boot scene, takes the banner down
// when the lamp is equipped and when the inventory asks; unequipping does not.
TEST(InteractionSandbox, EquippingAndTheInventorysCallTakeTheGamesBannerDown) {
    const auto r = PlayScenario("interaction_banner");
    std::vector<std::string> banner;
    for (const auto& line : r.Of("ad"))
        if (line["kind"] == "banner") banner.push_back(line["notification"].get<std::string>());
    EXPECT_EQ(banner, (std::vector<std::string>{"loaded", "destroyed", "destroyed", "loaded", "destroyed"}));
    int marks = 0;
    for (const auto& line : r.Of("log"))
        if (line["text"] == "CALL DESTRROY BANNER") ++marks;
    EXPECT_EQ(marks, 1); // the equip goes straight to the router
}

} // namespace
