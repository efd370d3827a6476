// A plain interactable: a tap raises its wired event and nothing more.
#pragma once

#include "game/interaction/Interactable.h"

namespace Systems::Interaction::Interactables {

class InteractableNormal final : public Abstract::Interactable {};

} // namespace Systems::Interaction::Interactables
