// The slots, stacks, the item panel, using an item on a target in front and
// equipping, through the real scene wiring, UI buttons and ray casts.
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/inventory/EquipableItemInvoke.h"
#include "game/inventory/Inventory.h"
#include "game/inventory/ItemCollectable.h"
#include "tests/game/interaction/SceneRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Systems::Inventory::Inventory;
using Systems::Inventory::Abstract::AbstractItem;
using Systems::Inventory::Scriptable::ItemCollectable;

// Three slots, the panel, a camera looking down +z with the look ray (reach 2)
// and its prompt, and a door that wants the key `targetAt` ahead.
std::string Bag(float targetAt = 2.5f, int slots = 3) {
    return R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]},
       "components": [{"type": "Engine::Camera"}, {"type": "RayToInteract", "fields": {"m_rayOrigin": "Camera"}}]},
      {"name": "Hud", "components": [{"type": "InteractableHud", "fields": {"m_interactionButton": "Hud/Prompt"}}],
       "children": [{"name": "Prompt", "active": false, "components": [{"type": "Engine::Button"}]}]},
      {"name": "Door", "transform": {"position": [0, 1, )" + std::to_string(targetAt) + R"(]},
       "components": [{"type": "Engine::BoxCollider", "fields": {"m_size": [1, 2, 0.1]}},
                      {"type": "InteractableRequiredItem", "fields": {"m_requireditem": "items/Key.json"}}]},
      )" + Testing::SceneRig::InventoryObject("Ui", slots) + R"(,
      {"name": "Lamp", "components": [{"type": "EquipableItemInvoke", "fields": {"m_itemEquippable": "items/Lamp.json"}}]},
      {"name": "Torch", "components": [{"type": "EquipableItemInvoke", "fields": {"m_itemEquippable": "items/Torch.json"}}]}
    ]})";
}

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Write("texts/Name.json", R"({"type": "LanguageText", "fields": {"m_textEn": "Thing", "m_textSp": "Cosa"}})");
        for (const char* name : {"A", "B", "C", "D", "Key", "Other"})
            rig.Write(std::string("items/") + name + ".json",
                      R"({"type": "Item", "fields": {"m_itemName": "texts/Name.json", "m_itemDescription": "texts/Name.json"}})");
        for (const char* name : {"Lamp", "Torch"})
            rig.Write(std::string("items/") + name + ".json",
                      R"({"type": "ItemEquippable", "fields": {"m_itemName": "texts/Name.json", "m_itemDescription": "texts/Name.json"}})");
        rig.Write("items/Matches.json",
                  R"({"type": "ItemCollectable", "fields": {"m_itemName": "texts/Name.json", "m_itemDescription": "texts/Name.json"}})");
    }
    void Open(float targetAt = 2.5f, int slots = 3, const std::string& scene = "Test") {
        ASSERT_TRUE(rig.Load(Bag(targetAt, slots), scene));
        rig.Frames(1);
        inventory = &rig.Get<Inventory>("Ui");
    }
    Engine::Ref<AbstractItem> Item(const std::string& name) {
        held.push_back(Engine::Assets::Load<AbstractItem>("items/" + name + ".json"));
        return Engine::Ref<AbstractItem>(held.back().get());
    }
    std::string Slots() const {
        std::string out;
        for (const auto& slot : inventory->Slots()) out += slot.IsValid() ? slot->Name() : std::string("-");
        return out;
    }
    void TapSlot(int i) { rig.Get<Engine::Button>("Ui/Screen/Slots/S" + std::to_string(i)).Press(); }
    Engine::Button& Equip() { return rig.Get<Engine::Button>("Ui/Screen/Info/Equip"); }
    Engine::Button& Use() { return rig.Get<Engine::Button>("Ui/Screen/Info/Use"); }
    std::string EquipLabel() { return rig.Get<Engine::Text>("Ui/Screen/Info/Equip/Label").GetText(); }

    Testing::SceneRig rig;
    Inventory* inventory = nullptr;
    std::vector<std::shared_ptr<AbstractItem>> held;
};

TEST_F(InventoryTest, SlotsFillFromTheLowestEmptyAndNeverMoveUp) {
    Open();
    Engine::LogCapture log;
    struct Step {
        char op;
        const char* item;
        const char* slots;
    };
    // No item at all (wired with null) is no item added.
    for (const Step& s : {Step{'+', nullptr, "---"}, Step{'+', "A", "A--"}, Step{'+', "B", "AB-"}, Step{'+', "C", "ABC"}, Step{'+', "D", "ABC"},
                          Step{'-', "B", "A-C"}, Step{'-', "B", "A-C"}, Step{'+', "D", "ADC"}, Step{'-', "A", "-DC"},
                          Step{'+', "D", "-DC"}}) {
        SCOPED_TRACE(std::string(1, s.op) + (s.item ? s.item : "none"));
        if (!s.item) inventory->AddItem({});
        else if (s.op == '+') inventory->AddItem(Item(s.item));
        else inventory->RemoveItem(Item(s.item));
        EXPECT_EQ(Slots(), s.slots);
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "no more slots"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Esta item ya existe"));
    // Stored four times; no item, the full bag and the second D raised nothing.
    EXPECT_EQ(rig.Raised("Ui", "m_onAdditem").size(), 4u);
    // The screen shows what the slots hold: pictures in opaque white, empty slots clear and dead.
    inventory->OpenInventory();
    EXPECT_TRUE(rig.Object("Ui/Screen").ActiveSelf());
    EXPECT_EQ(rig.Get<Engine::Image>("Ui/Screen/Slots/S0").GetColor().a, 0.0f);
    EXPECT_EQ(rig.Get<Engine::Image>("Ui/Screen/Slots/S1").GetColor().a, 1.0f);
    TapSlot(0);
    EXPECT_FALSE(rig.Object("Ui/Screen/Info").ActiveSelf());
    TapSlot(1);
    EXPECT_TRUE(rig.Object("Ui/Screen/Info").ActiveSelf());
}

TEST_F(InventoryTest, AStackKeepsOneSlotAndStartsAfreshWhenItComesBack) {
    Open(2.5f, 2);
    Engine::LogCapture log;
    auto matches = Item("Matches");
    auto& count = dynamic_cast<ItemCollectable&>(*matches);
    struct Step {
        char op;
        int count;
        const char* slots;
    };
    // After the last copy leaves, a new pick-up is a new stack: it does not
    // start from the count the old one left below zero.
    for (const Step& s : {Step{'+', 0, "Matches-"}, Step{'+', 1, "Matches-"}, Step{'-', 0, "Matches-"},
                          Step{'-', -1, "-"}, Step{'+', 0, "Matches-"}, Step{'-', -1, "-"}}) {
        if (s.op == '+') inventory->AddItem(matches);
        else inventory->RemoveItem(matches);
        EXPECT_EQ(count.GetNumOfItem(), s.count);
        EXPECT_EQ(Slots(), std::string(s.slots) == "-" ? "--" : s.slots);
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    // The asset's own removal still says so when asked past zero, and counts down all the same.
    count.RemoveItem();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no items to remove"));
    EXPECT_EQ(count.GetNumOfItem(), -2);

    // A full bag refuses even a stack it holds.
    inventory->AddItem(matches);
    inventory->AddItem(Item("A"));
    inventory->AddItem(matches);
    EXPECT_EQ(count.GetNumOfItem(), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "no more slots"));
    // Its panel names the whole stack and offers neither use nor equip.
    inventory->OpenInventory();
    TapSlot(1);
    TapSlot(0);
    EXPECT_EQ(rig.Get<Engine::Text>("Ui/Screen/Info/Name").GetText(), "Thing (1)");
    EXPECT_FALSE(rig.Object("Ui/Screen/Info/Use").ActiveSelf());
    EXPECT_FALSE(rig.Object("Ui/Screen/Info/Equip").ActiveSelf());
}

TEST_F(InventoryTest, AStackCountLeftByAnotherLevelDoesNotFollowThePlayer) {
    rig.Write("items/Candles.json", R"({"type": "ItemCollectable", "fields": {"m_numOfItem": 2,
        "m_itemName": "texts/Name.json", "m_itemDescription": "texts/Name.json"}})");
    Open();
    auto matches = Item("Candles");
    auto& count = dynamic_cast<ItemCollectable&>(*matches);
    inventory->AddItem(matches);
    inventory->AddItem(matches);
    EXPECT_EQ(count.GetNumOfItem(), 3);
    // The next level's bag starts empty; its first box of matches is the designer's two extra.
    ASSERT_TRUE(rig.Load(Bag(), "Next"));
    rig.Frames(1);
    inventory = &rig.Get<Inventory>("Ui");
    EXPECT_EQ(Inventory::Instance(), inventory);
    inventory->AddItem(matches);
    EXPECT_EQ(count.GetNumOfItem(), 2);

    // A stack authored below zero is refused when it loads.
    rig.Write("items/Debt.json", R"({"type": "ItemCollectable", "fields": {"m_numOfItem": -1,
        "m_itemName": "texts/Name.json", "m_itemDescription": "texts/Name.json"}})");
    Engine::LogCapture log;
    EXPECT_EQ(Engine::Assets::Load<AbstractItem>("items/Debt.json"), nullptr);
}

TEST_F(InventoryTest, UsingAnItemReachesThreeUnitsFromTheCamera) {
    struct Case {
        float doorAt;
        const char* item;
        const char* raised; // the event of the Door, or of the bag
        bool closes;
    };
    for (const Case& c : {Case{1.5f, "Key", "m_onCorrectItem", true}, Case{2.5f, "Key", "m_onCorrectItem", true},
                          Case{2.5f, "Other", "m_onWrongItem", true},
                          Case{3.5f, "Key", "m_onNothingRayToInteract", false}}) {
        SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.doorAt));
        // Each case in a level of its own: the last one goes with the load.
        ASSERT_NO_FATAL_FAILURE(Open(c.doorAt, 3, std::string("Case") + c.item + std::to_string(c.doorAt)));
        // The look ray's reach is 2: beyond it the prompt stays hidden, and the use reaches 3 all the same.
        rig.Seconds(1.2f);
        EXPECT_EQ(rig.Object("Hud/Prompt").ActiveSelf(), c.doorAt <= 2.0f);
        Engine::LogCapture log;
        inventory->AddItem(Item(c.item));
        inventory->OpenInventory();
        TapSlot(0);
        ASSERT_TRUE(rig.Object("Ui/Screen/Info/Use").ActiveSelf());
        EXPECT_FALSE(rig.Object("Ui/Screen/Info/Equip").ActiveSelf());
        const bool onDoor = std::string(c.raised) != "m_onNothingRayToInteract";
        const size_t before = rig.Raised(onDoor ? "Door" : "Ui", c.raised).size(); // earlier cases' levels too
        Use().Press();
        EXPECT_EQ(rig.Raised(onDoor ? "Door" : "Ui", c.raised).size(), before + 1);
        EXPECT_EQ(rig.Object("Ui/Screen").ActiveSelf(), !c.closes);
        EXPECT_EQ(rig.Object("Ui/Screen/Info").ActiveSelf(), !c.closes);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Info, "CALL DESTRROY BANNER"), c.closes);
        EXPECT_EQ(Slots(), std::string(c.item) + "--"); // using never takes the item
    }
}

TEST_F(InventoryTest, EquippingAnotherReplacesTheFirstWithoutAnUnequip) {
    Open();
    inventory->AddItem(Item("Lamp"));
    inventory->AddItem(Item("Torch"));
    int equipped = 0, unequipped = 0;
    inventory->OnItemEquipped.Add([&](auto) { ++equipped; });
    inventory->OnItemUnequipped.Add([&](auto) { ++unequipped; });

    inventory->OpenInventory();
    TapSlot(0);
    EXPECT_EQ(EquipLabel(), "Equipp");
    EXPECT_FALSE(rig.Object("Ui/Screen/Info/Use").ActiveSelf());
    {
        // No ad router in this level: the equip says so in one line and goes on.
        Engine::LogCapture log;
        Equip().Press();
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "No ads manager to take the banner down"));
    }
    EXPECT_FALSE(rig.Object("Ui/Screen").ActiveSelf());
    EXPECT_EQ(rig.Raised("Lamp", "m_onEquipp").size(), 1u);

    inventory->OpenInventory();
    TapSlot(1);
    Equip().Press();
    EXPECT_EQ(equipped, 2);
    EXPECT_EQ(unequipped, 0);
    EXPECT_EQ(rig.Raised("Torch", "m_onEquipp").size(), 1u);
    EXPECT_TRUE(rig.Raised("Lamp", "m_onUnequipp").empty());

    inventory->OpenInventory();
    TapSlot(0);
    EXPECT_EQ(EquipLabel(), "Equipp");
    TapSlot(1);
    EXPECT_EQ(EquipLabel(), "Unequipp");
    Equip().Press();
    EXPECT_EQ(unequipped, 1);
    EXPECT_EQ(rig.Raised("Torch", "m_onUnequipp").size(), 1u);
    EXPECT_FALSE(inventory->CurrentEquipableItem().IsValid());
    EXPECT_FALSE(rig.Object("Ui/Screen/Info").ActiveSelf());

    // A lamp switched off in the scene stops listening: its equip does nothing there.
    rig.Object("Lamp").SetActive(false);
    inventory->OpenInventory();
    TapSlot(0);
    Equip().Press();
    EXPECT_EQ(equipped, 3);
    EXPECT_EQ(rig.Raised("Lamp", "m_onEquipp").size(), 1u);
}

} // namespace
