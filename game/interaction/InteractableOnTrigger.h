// Raises its wired event when the player walks into its trigger volume; a one-shot volume then switches itself off.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Interaction::Interactables {

// Not an interactable: the look ray passes it by. Anything not tagged
// "Player" is ignored and never uses up a one-shot trigger.
class InteractableOnTrigger final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnTriggerEntered(Engine::Collider& other) override;

private:
    Engine::SceneEvent m_onTrigger;
    bool m_isLoopeable = true; // false: fires once, then its collider goes off

    bool m_alreadyInteract = false; // starts false whenever the component is created
};

} // namespace Systems::Interaction::Interactables
