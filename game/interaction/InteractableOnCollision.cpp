/*
 * Raises a wired event when an object tagged "Player" collides with this one, either once or on
 * every such contact.
 */
#include "game/interaction/InteractableOnCollision.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRules.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Systems::Interaction::Interactables {

void InteractableOnCollision::OnCollisionEntered(const Engine::Collision& collision) {
    if (m_alreadyInteract) return;
    if (!collision.object->CompareTag("Player")) return;
    m_onCollision.Invoke();
    // When m_isLoopeable is false, the first player contact sets the flag and the check at the top
    // drops later ones; when true, the flag stays false.
    if (!m_isLoopeable) m_alreadyInteract = true;
}

} // namespace Systems::Interaction::Interactables

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableOnCollision) {
    using I = Systems::Interaction::Interactables::InteractableOnCollision;
    type.Field("m_onCollision", &I::m_onCollision);
    type.Field("m_isLoopeable", &I::m_isLoopeable);
    // Reports an object that has no collider.
    type.Rule([](const I& self, Engine::RuleReport& report) {
        if (!self.Object().GetComponent<Engine::Collider>()) report.Whole("a collision trigger needs a collider on its object");
    });
}
