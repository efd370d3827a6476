// A stacking item (matches): one slot, and a count of the copies held beyond the first.
#pragma once

#include "game/inventory/AbstractItem.h"

#include <cstdint>

namespace Systems::Inventory::Scriptable {

// The count is the one state an asset changes at run time. The asset itself
// never resets it, so every holder shares it; the inventory puts it back to
// its designer value when a scene with an inventory comes to life (a count
// left over from the last level would otherwise follow the player).
class ItemCollectable final : public Abstract::AbstractItem {
    NODRETH_REFLECTED
public:
    int32_t GetNumOfItem() const { return m_numOfItem; }

    void AddItem();
    // Logs "no items to remove" when the count is already below 0, then takes one off all the same.
    void RemoveItem();

    // Back to the count the asset file gives.
    void ResetCount() { m_numOfItem = m_designNumOfItem; }

    bool Read(const nlohmann::json& document, std::string& error) override;

private:
    int32_t m_numOfItem = 0;       // copies beyond the first; may go below 0
    int32_t m_designNumOfItem = 0; // as loaded
};

} // namespace Systems::Inventory::Scriptable
