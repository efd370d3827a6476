// Where the inventory reaches the ad router: until the router exists in the game, a call logs one line and does nothing.
#pragma once

namespace Systems::Inventory::AdRouter {

// Asks the ad router's Instance to take the banner down.
void DestroyBanner();

} // namespace Systems::Inventory::AdRouter
