// What every item asset has: a name, a description and a picture for the slot and the panel.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflected.h"
#include "engine/assets/Texture.h"
#include "game/shared/LanguageText.h"

namespace Systems::Inventory::Abstract {

// Items are shared assets compared by identity: the inventory holds
// references to them, never copies.
class AbstractItem : public Engine::Asset {
    NODRETH_REFLECTED
public:
    ~AbstractItem() override = 0;

    const Engine::Ref<Scripts::Language::LanguageText>& ItemName() const { return m_itemName; }
    const Engine::Ref<Scripts::Language::LanguageText>& ItemDescription() const { return m_itemDescription; }
    const Engine::Ref<Engine::Texture>& ItemSprite() const { return m_itemSprite; }

protected:
    Engine::Ref<Scripts::Language::LanguageText> m_itemName;
    Engine::Ref<Scripts::Language::LanguageText> m_itemDescription;
    Engine::Ref<Engine::Texture> m_itemSprite; // shown in the slot and the panel, at its own aspect
};

} // namespace Systems::Inventory::Abstract
