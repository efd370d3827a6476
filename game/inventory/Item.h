// A usable item: the only kind that can be used on a target in the world (a key on its door).
#pragma once

#include "game/inventory/AbstractItem.h"

namespace Systems::Inventory::Scriptable {

class Item final : public Abstract::AbstractItem {};

} // namespace Systems::Inventory::Scriptable
