#include "game/interaction/RayToInteract.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Systems::Interaction {

Engine::Event<RayToInteract::SendInteraction> RayToInteract::OnInteractionNew;
Engine::Event<RayToInteract::RayToInteractEvents> RayToInteract::OnInteractionClear;

void RayToInteract::OnFirstFrame() {
    Clear(); // the prompt starts hidden
    // Ten checks a second are plenty for a finger on a button, and far
    // cheaper than a ray every frame.
    CallRepeating<&RayToInteract::CheckForInteract>(1.0f, 0.1f);
}

void RayToInteract::CheckForInteract() {
    if (!m_allowToInteract) {
        Clear();
        return;
    }
    const Engine::Transform& origin = *m_rayOrigin;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(origin.Position(), origin.Forward(), m_distanceTointeract, hit)) {
        Clear();
        return;
    }
    // Only the hit collider's own object counts, so an interactable hidden
    // behind something nearer, or above a plain collider, is never picked.
    Engine::Ref<Abstract::Interactable> interactable = hit.object->FindComponent<Abstract::Interactable>();
    if (!interactable) {
        Clear();
        return;
    }
    if (m_lastInteractable == interactable) return; // no rewiring while the view rests
    m_lastInteractable = std::move(interactable);
    OnInteractionNew.Raise(m_lastInteractable);
}

void RayToInteract::Clear() {
    m_lastInteractable.Reset();
    OnInteractionClear.Raise();
}

} // namespace Systems::Interaction

NODRETH_COMPONENT(Systems::Interaction::RayToInteract) {
    using R = Systems::Interaction::RayToInteract;
    type.Field("m_distanceTointeract", &R::m_distanceTointeract).WorldUnits().Between(0, 1000);
    type.Field("m_rayOrigin", &R::m_rayOrigin);
    // Named for the repeating deferred call; not meant for scene wiring.
    type.Method("CheckForInteract", &R::CheckForInteract);
    type.Required("m_rayOrigin");
    type.State("AllowToInteract", &Systems::Interaction::RayToInteract::AllowToInteract);
}
