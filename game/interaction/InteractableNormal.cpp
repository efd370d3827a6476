/*
 * Registers a concrete interactable that adds nothing to its base.
 */
#include "game/interaction/InteractableNormal.h"

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableNormal) {
    type.Base<Systems::Interaction::Abstract::Interactable>();
}
