/*
 * Raises a wired event when a collider tagged "Player" enters the volume. A one-shot is then
 * closed twice over, by its flag and by switching off the collider.
 */
#include "game/interaction/InteractableOnTrigger.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRules.h"
#include "engine/physics/Collider.h"

namespace Systems::Interaction::Interactables {

void InteractableOnTrigger::OnTriggerEntered(Engine::Collider& other) {
    if (m_alreadyInteract) return;
    if (!other.Object().CompareTag("Player")) return;
    m_onTrigger.Invoke();
    if (!m_isLoopeable) m_alreadyInteract = true;
    // Passes the setting straight through: false switches the volume off, true sets it enabled.
    GetComponent<Engine::Collider>()->SetEnabled(m_isLoopeable);
}

} // namespace Systems::Interaction::Interactables

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableOnTrigger) {
    using I = Systems::Interaction::Interactables::InteractableOnTrigger;
    type.Field("m_onTrigger", &I::m_onTrigger);
    type.Field("m_isLoopeable", &I::m_isLoopeable);
    // The handler switches the object's first collider, so that one must exist and be the trigger
    // volume itself.
    type.Rule([](const I& self, Engine::RuleReport& report) {
        Engine::Ref<Engine::Collider> collider = self.Object().GetComponent<Engine::Collider>();
        if (!collider || !collider->IsTrigger()) report.Whole("a trigger needs its object's first collider to be a trigger volume");
    });
}
