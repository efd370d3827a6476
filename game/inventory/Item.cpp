/*
 * Registers the usable item, whose fields all come from the base.
 */
#include "game/inventory/Item.h"

NODRETH_ASSET(Systems::Inventory::Scriptable::Item) { type.Base<Systems::Inventory::Abstract::AbstractItem>(); }
