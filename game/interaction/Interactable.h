// Something the look ray can pick out; tapping the prompt while it is in view raises its wired event.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Interaction::Abstract {

// Sits on the same object as the collider the look ray hits: an interactable
// on a parent or a child of that collider's object is never found.
class Interactable : public Engine::Component {
    NODRETH_REFLECTED
public:
    ~Interactable() override = 0;

    // Raises m_onInteract; no kind replaces it.
    virtual void OnInteract();

protected:
    Engine::SceneEvent m_onInteract; // what a tap does: doors, reactions, pick-ups, notes
};

} // namespace Systems::Interaction::Abstract
