/*
 * Registers the plain interactable, whose event and method come from its base.
 */
#include "game/interaction/InteractableNormal.h"

#include "engine/core/Reflect.h"

NODRETH_COMPONENT(Systems::Interaction::Interactables::InteractableNormal) {
    type.Base<Systems::Interaction::Abstract::Interactable>();
}
