/*
 * Registers React by name on the interface, so the concrete reactions can share it.
 */
#include "game/interaction/IReaction.h"

#include "engine/core/Reflect.h"

NODRETH_INTERFACE(Systems::Interaction::Interaface::IReaction) {
    type.Method("React", &Systems::Interaction::Interaface::IReaction::React);
}
