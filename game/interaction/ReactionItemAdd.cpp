/*
 * Adds one configured item to the shared inventory after a delay; React schedules and the deferred
 * step does the adding.
 */
#include "game/interaction/ReactionItemAdd.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "game/inventory/Inventory.h"

namespace Systems::Interaction::Reactions {

// Each call queues its own step, so two calls lead to two AddItem calls with the same item.
void ReactionItemAdd::React() { CallLater<&ReactionItemAdd::ReactWithDelay>(m_delay); }

void ReactionItemAdd::ReactWithDelay() { Inventory::Inventory::Instance()->AddItem(m_abstractItem); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionItemAdd) {
    using R = Systems::Interaction::Reactions::ReactionItemAdd;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_abstractItem", &R::m_abstractItem);
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    type.Required("m_abstractItem");
}
