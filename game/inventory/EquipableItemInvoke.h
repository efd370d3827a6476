// Sits on what an equippable item controls (the lamp) and turns its equip and unequip into scene actions.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Subscriptions.h"
#include "game/inventory/Inventory.h"
#include "game/inventory/ItemEquippable.h"

namespace Systems::Others::EquippableItem {

class EquipableItemInvoke final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnEnabled() override;  // listens to Inventory::Instance, which must exist by then

private:
    void EquippLamp(Engine::Ref<Inventory::Scriptable::ItemEquippable> _equippable);
    void UnequippLamp(Engine::Ref<Inventory::Scriptable::ItemEquippable> _equippable);

    Engine::Ref<Inventory::Scriptable::ItemEquippable> m_itemEquippable; // the item this answers to
    Engine::SceneEvent m_onEquipp;
    Engine::SceneEvent m_onUnequipp;

    // Left on disable, from the inventory listened to: a newer one in
    // Instance by then must not lose a subscription it never had.
    Engine::Subscriptions m_subscriptions{this};
};

} // namespace Systems::Others::EquippableItem
