/*
 * Passes the player's entry to the event unless a one-shot has already fired, then updates the
 * flag and the collider.
 */
#include "game/interaction/InteractableOnTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace Systems::Interaction::Interactables {

void InteractableOnTrigger::OnTriggerEntered(Engine::Collider& other) {
    if (m_alreadyInteract) return;
    if (!other.Object().CompareTag("Player")) return;
    m_onTrigger.Invoke();
    if (!m_isLoopeable) m_alreadyInteract = true;
    // Runs after the event, so it overrides a callback that switched this collider: looping leaves
    // it on, one-shot off.
    GetComponent<Engine::Collider>()->SetEnabled(m_isLoopeable);
}

} // namespace Systems::Interaction::Interactables

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableOnTrigger) {
    using I = Systems::Interaction::Interactables::InteractableOnTrigger;
    type.Field("m_onTrigger", &I::m_onTrigger);
    type.Field("m_isLoopeable", &I::m_isLoopeable);
}
