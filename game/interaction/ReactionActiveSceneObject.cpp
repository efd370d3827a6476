/*
 * Puts an object into the state chosen in the scene, after a delay. React only schedules; SetState
 * does the work.
 */
#include "game/interaction/ReactionActiveSceneObject.h"

#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
namespace Systems::Interaction::Reactions {

// A zero delay goes through CallLater too, unlike the impulse reaction, which then acts inside
// React.
void ReactionActiveSceneObject::React() { CallLater<&ReactionActiveSceneObject::SetState>(m_delayedTime); }

// Sets a fixed state and does not toggle, so repeated steps ask for the same result.
void ReactionActiveSceneObject::SetState() { m_targetSceneObject->SetActive(m_targetState); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionActiveSceneObject) {
    using R = Systems::Interaction::Reactions::ReactionActiveSceneObject;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_targetSceneObject", &R::m_targetSceneObject);
    type.Field("m_targetState", &R::m_targetState);
    type.Field("m_delayedTime", &R::m_delayedTime).Seconds().AtLeast(0);
    type.DeferredStep("SetState", &R::SetState);
    type.Required("m_targetSceneObject");
}
