// Puts an item in the inventory after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"
#include "game/inventory/AbstractItem.h"

namespace Systems::Interaction::Reactions {

class ReactionItemAdd final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void ReactWithDelay();

    Engine::Ref<Inventory::Abstract::AbstractItem> m_abstractItem;
    float m_delay = 0.0f; // seconds
};

} // namespace Systems::Interaction::Reactions
