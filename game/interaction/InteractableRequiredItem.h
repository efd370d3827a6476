// A target that wants one particular item used on it (a locked door and its key).
#pragma once

#include "game/interaction/Interactable.h"
#include "game/inventory/AbstractItem.h"

namespace Systems::Interaction::Interactables {

class InteractableRequiredItem final : public Abstract::Interactable {
    NODRETH_REFLECTED
public:
    // The wanted item raises m_onCorrectItem, any other m_onWrongItem. Using
    // an item never takes it from the inventory: wire a removal to the event.
    void CheckItem(Engine::Ref<Inventory::Abstract::AbstractItem> _abstractItem);

private:
    Engine::Ref<Inventory::Abstract::AbstractItem> m_requireditem;
    Engine::SceneEvent m_onCorrectItem;
    Engine::SceneEvent m_onWrongItem;
};

} // namespace Systems::Interaction::Interactables
