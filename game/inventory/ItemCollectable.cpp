/*
 * Counts the copies in a stack and remembers the loaded count, so that ResetCount can return to
 * it.
 */
#include "game/inventory/ItemCollectable.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"

namespace Systems::Inventory::Scriptable {

void ItemCollectable::AddItem() { ++m_numOfItem; }

void ItemCollectable::RemoveItem() {
    if (m_numOfItem < 0) Engine::Log::Error("no items to remove");
    --m_numOfItem;
}

bool ItemCollectable::Read(const nlohmann::json&, std::string&) {
    // Relies on m_numOfItem already holding the file's value at this point.
    m_designNumOfItem = m_numOfItem;
    return true;
}

} // namespace Systems::Inventory::Scriptable

NODRETH_ASSET(Systems::Inventory::Scriptable::ItemCollectable) {
    using C = Systems::Inventory::Scriptable::ItemCollectable;
    type.Base<Systems::Inventory::Abstract::AbstractItem>();
    // The file can't start below 0; only removals at run time take the count to -1.
    type.Field("m_numOfItem", &C::m_numOfItem).Between(0, 2147483647.0);
}
