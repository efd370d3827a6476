/*
 * Compares an offered item with the wanted one and raises one of two events. The tap event
 * inherited from the base is separate: CheckItem does not raise it.
 */
#include "game/interaction/InteractableRequiredItem.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Interaction::Interactables {

// An invalid reference always counts as wrong; testing it first keeps an empty offer from ever
// being compared with m_requireditem.
void InteractableRequiredItem::CheckItem(Engine::Ref<Inventory::Abstract::AbstractItem> _abstractItem) {
    // Items are the same when they are the same asset.
    if (_abstractItem.IsValid() && _abstractItem == m_requireditem) m_onCorrectItem.Invoke();
    else m_onWrongItem.Invoke();
}

} // namespace Systems::Interaction::Interactables

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableRequiredItem) {
    using R = Systems::Interaction::Interactables::InteractableRequiredItem;
    type.Base<Systems::Interaction::Abstract::Interactable>();
    type.Field("m_requireditem", &R::m_requireditem);
    type.Field("m_onCorrectItem", &R::m_onCorrectItem);
    type.Field("m_onWrongItem", &R::m_onWrongItem);
    type.Method("CheckItem", &R::CheckItem);
    type.Required("m_requireditem");
}
