/*
 * Registers the usable item, which adds no fields of its own.
 */
#include "game/inventory/Item.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::Inventory::Scriptable::Item) { type.Base<Systems::Inventory::Abstract::AbstractItem>(); }
