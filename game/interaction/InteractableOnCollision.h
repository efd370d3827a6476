// Raises its wired event when the player bumps into its collider.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Interaction::Interactables {

// Not an interactable: the look ray passes it by. Anything not tagged
// "Player" is ignored and never uses up a one-shot trigger.
class InteractableOnCollision final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnCollisionEntered(const Engine::Collision& collision) override;

private:
    Engine::SceneEvent m_onCollision;
    bool m_isLoopeable = true; // false: fires once in its life

    bool m_alreadyInteract = false; // starts false whenever the component is created
};

} // namespace Systems::Interaction::Interactables
