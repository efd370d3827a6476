/*
 * Counts copies in the asset itself and remembers the loaded count, so ResetCount can return to it
 * after play has changed it.
 */
#include "game/inventory/ItemCollectable.h"

#include "engine/core/Log.h"

namespace Systems::Inventory::Scriptable {

void ItemCollectable::AddItem() { ++m_numOfItem; }

void ItemCollectable::RemoveItem() {
    // Below 0 means that not even the first copy is left; reaching -1 from 0 is the normal last
    // removal and logs nothing.
    if (m_numOfItem < 0) Engine::Log::Error("no items to remove");
    --m_numOfItem;
}

// Ignores the document and checks the member, so m_numOfItem must already hold its loaded value
// when this runs.
bool ItemCollectable::Read(const nlohmann::json&, std::string& error) {
    if (m_numOfItem < 0) {
        error = "fields.m_numOfItem: a stack cannot start below 0 copies beyond the first";
        return false;
    }
    // Saved after the check, so a refused count never becomes the value ResetCount restores.
    m_designNumOfItem = m_numOfItem;
    return true;
}

} // namespace Systems::Inventory::Scriptable

NODRETH_ASSET(Systems::Inventory::Scriptable::ItemCollectable) {
    using C = Systems::Inventory::Scriptable::ItemCollectable;
    type.Base<Systems::Inventory::Abstract::AbstractItem>();
    type.Field("m_numOfItem", &C::m_numOfItem);
}
