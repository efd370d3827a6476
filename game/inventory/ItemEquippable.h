// An item that switches something on while equipped (the lamp).
#pragma once

#include "game/inventory/AbstractItem.h"

namespace Systems::Inventory::Scriptable {

class ItemEquippable final : public Abstract::AbstractItem {};

} // namespace Systems::Inventory::Scriptable
