/*
 * Keeps no state and touches no banner: repeated calls just repeat the log line.
 */
#include "game/inventory/AdRouter.h"

#include "engine/core/Log.h"

namespace Systems::Inventory::AdRouter {

void DestroyBanner() { Engine::Log::Info("No ad router in the game: the banner is left as it is"); }

} // namespace Systems::Inventory::AdRouter
