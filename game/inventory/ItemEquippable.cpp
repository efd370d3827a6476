/*
 * Adds no fields; Inventory tells this kind apart by its type alone.
 */
#include "game/inventory/ItemEquippable.h"

NODRETH_ASSET(Systems::Inventory::Scriptable::ItemEquippable) {
    type.Base<Systems::Inventory::Abstract::AbstractItem>();
}
