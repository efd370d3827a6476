// The HUD's run and walk buttons: announce the player's choice of pace.
#include "game/first_person/PlayerUiManager.h"

#include "engine/core/Reflect.h"

namespace Systems::FirstPerson::Scripts::Ui {

// Static, so listeners subscribe without holding a HUD object, and must remove themselves when
// they are disabled.
Engine::Event<PlayerUiManager::PlayerChangeSpeed> PlayerUiManager::OnPlayerRun;
Engine::Event<PlayerUiManager::PlayerChangeSpeed> PlayerUiManager::OnPlayerWalk;

// Keeps no record of the current pace: a second press while already running raises the event
// again, so handlers must bear repeats.
void PlayerUiManager::ChangeRun() { OnPlayerRun.Raise(); }

void PlayerUiManager::ChangeWalk() { OnPlayerWalk.Raise(); }

} // namespace Systems::FirstPerson::Scripts::Ui

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::Ui::PlayerUiManager) {
    using Systems::FirstPerson::Scripts::Ui::PlayerUiManager;
    type.Method("ChangeRun", &PlayerUiManager::ChangeRun);
    type.Method("ChangeWalk", &PlayerUiManager::ChangeWalk);
    // Registered as class events because they belong to no single instance.
    type.ClassEvent("OnPlayerRun", &PlayerUiManager::OnPlayerRun);
    type.ClassEvent("OnPlayerWalk", &PlayerUiManager::OnPlayerWalk);
}
