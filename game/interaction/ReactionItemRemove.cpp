/*
 * Removes one configured item from the shared inventory after a delay. Checking an item does not
 * use it up, so a required-item target can be wired to this for that.
 */
#include "game/interaction/ReactionItemRemove.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/inventory/Inventory.h"

namespace Systems::Interaction::Reactions {

void ReactionItemRemove::React() { CallLater<&ReactionItemRemove::ReactWithDelay>(m_delay); }

// The inventory is looked up when the step runs, not when it is scheduled.
void ReactionItemRemove::ReactWithDelay() { Inventory::Inventory::Instance()->RemoveItem(m_abstractItem); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionItemRemove) {
    using R = Systems::Interaction::Reactions::ReactionItemRemove;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_abstractItem", &R::m_abstractItem);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    type.Required("m_abstractItem");
}
