/*
 * Passes the inventory's equip and unequip events on to scene events, but only for one chosen
 * item. Enabling the component subscribes both handlers, and each compares the item it receives
 * with m_itemEquippable.
 */
#include "game/inventory/EquipableItemInvoke.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Others::EquippableItem {

void EquipableItemInvoke::OnEnabled() {
    Inventory::Inventory& inventory = *Inventory::Inventory::Instance();
    m_subscriptions.Add<&EquipableItemInvoke::EquippLamp>(inventory.OnItemEquipped, this);
    m_subscriptions.Add<&EquipableItemInvoke::UnequippLamp>(inventory.OnItemUnequipped, this);
}

void EquipableItemInvoke::EquippLamp(Engine::Ref<Inventory::Scriptable::ItemEquippable> _equippable) {
    // The inventory raises this for whichever item is equipped, so other items are filtered out
    // here. Testing validity first keeps two empty references from counting as a match.
    if (_equippable.IsValid() && _equippable == m_itemEquippable) m_onEquipp.Invoke();
}

void EquipableItemInvoke::UnequippLamp(Engine::Ref<Inventory::Scriptable::ItemEquippable> _equippable) {
    if (_equippable.IsValid() && _equippable == m_itemEquippable) m_onUnequipp.Invoke();
}

} // namespace Systems::Others::EquippableItem

NODRETH_COMPONENT(Systems::Others::EquippableItem::EquipableItemInvoke) {
    using E = Systems::Others::EquippableItem::EquipableItemInvoke;
    type.Field("m_itemEquippable", &E::m_itemEquippable);
    type.Field("m_onEquipp", &E::m_onEquipp);
    type.Field("m_onUnequipp", &E::m_onUnequipp);
    type.Required("m_itemEquippable");
}
