/*
 * Registers the equippable item, which adds no fields of its own.
 */
#include "game/inventory/ItemEquippable.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::Inventory::Scriptable::ItemEquippable) {
    type.Base<Systems::Inventory::Abstract::AbstractItem>();
}
