/*
 * Keeps the player's items in a fixed row of slots and drives the screen that shows them. AddItem
 * and RemoveItem change the slots and then call UpdateInventory, which redraws the widgets and
 * wires each filled one to ShowItemInfo. That panel offers equip, unequip or use according to the
 * item's kind. Equipping and unequipping go out as events, while using an item casts a ray from
 * the main camera to find a target. Stack counts live in the shared item assets, so the inventory
 * resets them when it is created and when a new stack begins.
 */
#include "game/inventory/Inventory.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/ads/AdsManager.h"
#include "game/interaction/InteractableRequiredItem.h"
#include "game/inventory/Item.h"
#include "game/inventory/ItemCollectable.h"

#include <string>

namespace Systems::Inventory {

namespace {
constexpr float kUseDistance = 3.0f; // world units from the main camera, whatever the look ray's reach
const Engine::Color kOpaque{1.0f, 1.0f, 1.0f, 1.0f};
// Hides an empty slot's picture by alpha alone; the widget itself stays active.
const Engine::Color kClear{1.0f, 1.0f, 1.0f, 0.0f};

// A level set without an ad router says so and goes on.
void TakeBannerDown() {
    if (Engine::Ref<Ads::AdsManager> ads = Ads::AdsManager::Instance()) ads->DestroyBanner();
    else Engine::Log::Info("No ads manager to take the banner down");
}

// Gives null both for an empty reference and for an item of another kind, so callers need just one
// test.
template <class T>
T* As(const Engine::Ref<Abstract::AbstractItem>& item) {
    return dynamic_cast<T*>(item.TryGet());
}
} // namespace

void Inventory::OnCreated() {
    Instance.Set(*this);
    // A stack the scene starts with begins at its asset's count, not at what a
    // level played before left in the shared asset.
    for (const auto& slot : m_abstractItems)
        if (auto* collectable = As<Scriptable::ItemCollectable>(slot)) collectable->ResetCount();
}

// An empty reference never counts as held, even though empty slots exist.
bool Inventory::ItemExists(const Engine::Ref<Abstract::AbstractItem>& _item) const {
    for (const auto& slot : m_abstractItems)
        if (slot.IsValid() && slot == _item) return true;
    return false;
}

void Inventory::AddItem(Engine::Ref<Abstract::AbstractItem> _abstractItem) {
    // Wired with null, there is nothing to store: raising m_onAdditem would tell the scene an item came.
    if (!_abstractItem.IsValid()) return;
    // The size stands for "no empty slot found". With items in slots 0 and 2 of 4, the search
    // stops at 1.
    size_t empty = m_abstractItems.size();
    for (size_t i = 0; i < m_abstractItems.size(); ++i) {
        if (!m_abstractItems[i].IsValid()) {
            empty = i;
            break;
        }
    }
    if (empty == m_abstractItems.size()) {
        Engine::Log::Info("no more slots");
        return;
    }
    // Tested after the search for room, so growing a stack also depends on an empty slot, although
    // it doesn't fill one.
    if (ItemExists(_abstractItem)) {
        if (auto* collectable = As<Scriptable::ItemCollectable>(_abstractItem)) {
            collectable->AddItem();
            m_onAdditem.Invoke();
            UpdateInventory();
            return;
        }
        // A second copy of an item that doesn't stack is refused, and m_onAdditem stays silent
        // because nothing was stored.
        Engine::Log::Info("Esta item ya existe");
        UpdateInventory();
        return;
    }
    // A new stack starts from the asset's own count: one left empty earlier,
    // or in another level, would otherwise carry its old count (even below 0).
    if (auto* collectable = As<Scriptable::ItemCollectable>(_abstractItem)) collectable->ResetCount();
    // Stored before the event is raised, so scene actions that look at Slots() already find the
    // item there.
    m_abstractItems[empty] = _abstractItem;
    m_onAdditem.Invoke();
    UpdateInventory();
}

void Inventory::RemoveItem(Engine::Ref<Abstract::AbstractItem> _abstractItem) {
    for (auto& slot : m_abstractItems) {
        if (!slot.IsValid() || slot != _abstractItem) continue;
        if (auto* collectable = As<Scriptable::ItemCollectable>(slot)) {
            collectable->RemoveItem();
            // The count leaves out the first copy, so 0 still means one held. Three copies are
            // count 2: removals give 1, 0 and then -1, and only the last one empties the slot.
            if (collectable->GetNumOfItem() < 0) slot.Reset();
        } else {
            slot.Reset();
        }
        UpdateInventory();
        // Stops at the first match; an item found in no slot changes nothing and redraws nothing.
        return;
    }
}

// Redraws every slot from m_abstractItems. Child i must exist and carry an Image and a Button,
// since both are dereferenced untested; the rule at the end of the file checks this.
void Inventory::UpdateInventory() {
    for (size_t i = 0; i < m_abstractItems.size(); ++i) {
        Engine::SceneObject& widget = m_fatherOfItems->GetChild(i).Object();
        Engine::Image& image = *widget.GetComponent<Engine::Image>();
        Engine::Button& button = *widget.GetComponent<Engine::Button>();
        // Rewired on every refresh, so a slot never calls twice per click.
        button.onClick.RemoveAllListeners();
        const Engine::Ref<Abstract::AbstractItem>& item = m_abstractItems[i];
        if (item.IsValid()) {
            image.SetSprite(item->ItemSprite());
            image.SetColor(kOpaque);
            image.preserveAspect = true;
            // What the slot holds when tapped, not what it held at this refresh.
            button.onClick.AddListener(
                [this, i] {
                    if (m_abstractItems[i].IsValid()) ShowItemInfo(m_abstractItems[i]);
                },
                this);
        } else {
            // An empty slot gets no listener after the removal above, so tapping it does nothing.
            image.SetSprite({});
            image.SetColor(kClear);
        }
    }
}

void Inventory::OpenInventory() {
    // Refreshed before the screen appears, so it opens on the current slots.
    UpdateInventory();
    m_blockImage->SetActive(true);
}

// Fills the info panel for one item and leaves active only the button that suits its kind. The
// item must be valid and have a name and a description.
void Inventory::ShowItemInfo(Engine::Ref<Abstract::AbstractItem> _item) {
    std::string name = _item->ItemName()->GetLanguageText();
    if (auto* collectable = As<Scriptable::ItemCollectable>(_item)) {
        // A stack tells how many it holds: the first copy plus those beyond it.
        name += " (" + std::to_string(collectable->GetNumOfItem() + 1) + ")";
    }
    m_itemName->SetText(std::move(name));
    m_itemDescription->SetText(_item->ItemDescription()->GetLanguageText());
    m_itemImage->SetSprite(_item->ItemSprite());
    m_itemImage->preserveAspect = true;

    Engine::Button& use = *m_useItemButton;
    Engine::Button& equip = *m_equippItemButton;
    if (auto* equippable = As<Scriptable::ItemEquippable>(_item)) {
        // Clears what the button did for the item shown before; otherwise one click would act on
        // both.
        equip.onClick.RemoveAllListeners();
        use.Object().SetActive(false);
        Engine::Ref<Scriptable::ItemEquippable> item(equippable);
        Engine::Ref<Engine::Text> label = equip.Object().GetComponentInChildren<Engine::Text>(true);
        // The label and action are chosen when the panel opens. They needn't change while it is
        // up, because equipping and unequipping through it both close it.
        if (m_currentEquipableItem.IsValid() && m_currentEquipableItem == item) {
            label->SetText("Unequipp");
            equip.onClick.AddListener([this] { UnequipItem(); }, this);
        } else {
            label->SetText("Equipp");
            // The item is captured by value, since the click comes long after this call has
            // returned.
            equip.onClick.AddListener([this, item] { EquipItem(item); }, this);
        }
        equip.Object().SetActive(true);
    } else if (As<Scriptable::Item>(_item)) {
        equip.onClick.RemoveAllListeners();
        equip.Object().SetActive(false);
        use.onClick.RemoveAllListeners();
        use.onClick.AddListener([this, _item] { UseItem(_item); }, this);
        use.Object().SetActive(true);
    } else {
        // A stack is neither used nor equipped: no button of the item shown before stays.
        equip.onClick.RemoveAllListeners();
        equip.Object().SetActive(false);
        use.onClick.RemoveAllListeners();
        use.Object().SetActive(false);
    }
    m_infoPanel->SetActive(true);
}

void Inventory::ClosePanels() {
    m_infoPanel->SetActive(false);
    m_blockImage->SetActive(false);
}

void Inventory::EquipItem(Engine::Ref<Scriptable::ItemEquippable> _item) {
    // Set before the event, so listeners that ask CurrentEquipableItem get the new item.
    m_currentEquipableItem = _item;
    OnItemEquipped.Raise(_item);
    ClosePanels();
    TakeBannerDown();
}

void Inventory::UnequipItem() {
    // Raised before the reset, because the event has to carry the item being put away; listeners
    // still see it as current.
    OnItemUnequipped.Raise(m_currentEquipableItem);
    m_currentEquipableItem.Reset();
    ClosePanels();
}

// Tries a usable item on what the main camera faces. Other kinds are turned away without any
// event.
void Inventory::UseItem(Engine::Ref<Abstract::AbstractItem> _abstractItem) {
    if (!As<Scriptable::Item>(_abstractItem)) return;
    const Engine::Transform& view = Engine::Camera::Main()->GetTransform();
    Engine::RaycastHit hit;
    // The object the ray reports has to carry the target component itself. A wall reported at 1
    // unit ends the attempt, even with a suitable target behind it.
    if (Engine::Physics::Raycast(view.Position(), view.Forward(), kUseDistance, hit)) {
        using Target = Interaction::Interactables::InteractableRequiredItem;
        if (Engine::Ref<Target> target = hit.object->FindComponent<Target>()) {
            // The target alone judges whether the item fits. The panels close and the banner is
            // taken down whatever it decides.
            target->CheckItem(_abstractItem);
            ClosePanels();
            DestroyBanner();
            return;
        }
    }
    // Reached when the ray hits nothing within 3 units and when it hits an object without the
    // component. The panels stay open in both cases.
    m_onNothingRayToInteract.Invoke();
}

void Inventory::DestroyBanner() {
    Engine::Log::Info("CALL DESTRROY BANNER");
    TakeBannerDown();
}

} // namespace Systems::Inventory

NODRETH_COMPONENT(Systems::Inventory::Inventory) {
    using I = Systems::Inventory::Inventory;
    type.Field("m_abstractItems", &I::m_abstractItems);
    type.Field("m_fatherOfItems", &I::m_fatherOfItems);
    type.Field("m_blockImage", &I::m_blockImage);
    type.Field("m_infoPanel", &I::m_infoPanel);
    type.Field("m_itemName", &I::m_itemName);
    type.Field("m_itemDescription", &I::m_itemDescription);
    type.Field("m_itemImage", &I::m_itemImage);
    type.Field("m_useItemButton", &I::m_useItemButton);
    type.Field("m_equippItemButton", &I::m_equippItemButton);
    type.Field("m_onNothingRayToInteract", &I::m_onNothingRayToInteract);
    type.Field("m_onAdditem", &I::m_onAdditem);
    type.Method("AddItem", &I::AddItem);
    type.Method("RemoveItem", &I::RemoveItem);
    type.Method("OpenInventory", &I::OpenInventory);
    type.Method("DestroyBanner", &I::DestroyBanner);
    // The code above dereferences these without a test, so a scene has to fill them in.
    for (const char* field : {"m_fatherOfItems", "m_blockImage", "m_infoPanel", "m_itemName", "m_itemDescription", "m_itemImage",
                              "m_useItemButton", "m_equippItemButton"})
        type.Required(field);
    // Child i of m_fatherOfItems shows slot i with its picture and its button.
    type.Rule([](const I& self, Engine::RuleReport& report) {
        if (const Engine::Transform* father = self.m_fatherOfItems.TryGet()) {
            // Extra widgets are fine, but too few are reported: with 6 widgets for 8 slots,
            // UpdateInventory would ask for children 6 and 7.
            if (father->ChildCount() < self.m_abstractItems.size()) {
                report.Field("m_fatherOfItems", "has " + std::to_string(father->ChildCount()) + " slot widgets for " +
                                                    std::to_string(self.m_abstractItems.size()) + " slots");
            }
            // Stops at the shorter of the two counts, so a shortage already reported doesn't lead
            // to a child that isn't there.
            for (size_t i = 0; i < std::min(father->ChildCount(), self.m_abstractItems.size()); ++i) {
                const Engine::SceneObject& widget = father->GetChild(i).Object();
                if (!widget.GetComponent<Engine::Image>() || !widget.GetComponent<Engine::Button>())
                    report.Field("m_fatherOfItems", "slot widget '" + widget.Name() + "' needs an Image and a Button");
            }
        }
        // ShowItemInfo writes "Equipp" or "Unequipp" into this text without checking that it
        // exists.
        if (const Engine::Button* equip = self.m_equippItemButton.TryGet())
            if (!equip->Object().GetComponentInChildren<Engine::Text>(true))
                report.Field("m_equippItemButton", "has no text, on itself or below, for its label");
    });
    type.State("CurrentEquipableItem", &Systems::Inventory::Inventory::CurrentEquipableItem);
}
