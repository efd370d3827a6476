/*
 * Forwards a tap to the event wired in the scene, and registers both by name.
 */
#include "game/interaction/Interactable.h"

#include "engine/core/Reflect.h"

namespace Systems::Interaction::Abstract {

// Pure in the header, yet derived destructors call it, so a body must exist.
Interactable::~Interactable() = default;

void Interactable::OnInteract() { m_onInteract.Invoke(); }

} // namespace Systems::Interaction::Abstract

NODRETH_COMPONENT(Systems::Interaction::Abstract::Interactable) {
    using I = Systems::Interaction::Abstract::Interactable;
    type.Field("m_onInteract", &I::m_onInteract);
    type.Method("OnInteract", &I::OnInteract);
}
