// The player's slots: items come and go through reactions, the screen shows them, and the panel uses or equips them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/inventory/AbstractItem.h"
#include "game/inventory/ItemEquippable.h"

#include <vector>

namespace Systems::Inventory {

class Inventory final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using ItemEquippableEvents = void(Engine::Ref<Scriptable::ItemEquippable> _itemEquippable);
    Engine::Event<ItemEquippableEvents> OnItemEquipped;   // an equip replaces an equip with no unequip between
    Engine::Event<ItemEquippableEvents> OnItemUnequipped;

    // The last inventory created; nothing clears it.
    static inline Engine::ManagerInstance<Inventory> Instance;

    // Takes the lowest empty slot; a collectable already held grows its stack
    // instead. With every slot full nothing is taken, not even a held collectable.
    void AddItem(Engine::Ref<Abstract::AbstractItem> _abstractItem);
    // Empties the first slot holding the item; a collectable loses one copy
    // and leaves its slot only when none is left. Slots never move up.
    void RemoveItem(Engine::Ref<Abstract::AbstractItem> _abstractItem);
    void OpenInventory();
    // Marks the banner request in the log, then asks the ad router to take the banner down.
    void DestroyBanner();

    const std::vector<Engine::Ref<Abstract::AbstractItem>>& Slots() const { return m_abstractItems; }
    Engine::Ref<Scriptable::ItemEquippable> CurrentEquipableItem() const { return m_currentEquipableItem; }

    void OnCreated() override;

private:
    bool ItemExists(const Engine::Ref<Abstract::AbstractItem>& _item) const;
    void UpdateInventory();
    void ShowItemInfo(Engine::Ref<Abstract::AbstractItem> _item);
    void UseItem(Engine::Ref<Abstract::AbstractItem> _abstractItem);
    void EquipItem(Engine::Ref<Scriptable::ItemEquippable> _item);
    void UnequipItem();
    void ClosePanels();

    // The slots: an entry is an item or empty; the count never changes at run time.
    std::vector<Engine::Ref<Abstract::AbstractItem>> m_abstractItems;
    Engine::Ref<Engine::Transform> m_fatherOfItems; // child i (an image and a button) shows slot i
    Engine::Ref<Engine::SceneObject> m_blockImage;  // the inventory screen
    Engine::Ref<Engine::SceneObject> m_infoPanel;
    Engine::Ref<Engine::Text> m_itemName;
    Engine::Ref<Engine::Text> m_itemDescription;
    Engine::Ref<Engine::Image> m_itemImage;
    Engine::Ref<Engine::Button> m_useItemButton;
    Engine::Ref<Engine::Button> m_equippItemButton; // its first text, on itself or below, carries the label
    Engine::SceneEvent m_onNothingRayToInteract;   // an item used with nothing suitable in front
    Engine::SceneEvent m_onAdditem;                // an item stored, or a stack grown

    Engine::Ref<Scriptable::ItemEquippable> m_currentEquipableItem;

};

} // namespace Systems::Inventory
