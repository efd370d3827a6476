/*
 * Registers the owning object with its world as one to keep, as soon as the component is created.
 */
#include "game/game_flow/DDOL.h"

#include "engine/core/Reflect.h"

#include "engine/core/World.h"

namespace Systems::SceneManager {

void DDOL::OnCreated() { GetWorld().KeepAcrossLoads(Object()); }

} // namespace Systems::SceneManager

NODRETH_COMPONENT(Systems::SceneManager::DDOL) {}
