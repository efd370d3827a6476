/*
 * Offers scene wiring one call, registered by name, that passes true to the shared preferences
 * manager when the game ends.
 */
#include "game/game_flow/SendPlayerPreferences.h"

#include "engine/core/Reflect.h"

#include "game/game_flow/PreferencesManager.h"

void SendPlayerPreferences::SetPlayerPrefFinisGame() {
    Preferences::PreferencesManager::Instance()->PlayerHasFinishTheGame(true);
}

NODRETH_COMPONENT(SendPlayerPreferences) {
    type.Method("SetPlayerPrefFinisGame", &SendPlayerPreferences::SetPlayerPrefFinisGame);
}
