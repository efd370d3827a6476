/*
 * Registers the fields shared by the item kinds, which build on this base.
 */
#include "game/inventory/AbstractItem.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Inventory::Abstract {

// The destructor is pure virtual, yet derived destructors still call it, so it needs this body to
// link.
AbstractItem::~AbstractItem() = default;

} // namespace Systems::Inventory::Abstract

NODRETH_ASSET(Systems::Inventory::Abstract::AbstractItem) {
    using A = Systems::Inventory::Abstract::AbstractItem;
    type.Field("m_itemName", &A::m_itemName);
    type.Field("m_itemDescription", &A::m_itemDescription);
    type.Field("m_itemSprite", &A::m_itemSprite);
    type.Required("m_itemName");
    type.Required("m_itemDescription");
}
