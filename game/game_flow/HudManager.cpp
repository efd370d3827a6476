/*
 * Forwards the HUD's request to the current PreferencesManager, which must have been created
 * before the button is used.
 */
#include "game/game_flow/HudManager.h"

#include "engine/core/Reflect.h"

#include "game/game_flow/PreferencesManager.h"

namespace HudManager {

void HudManager::OpenPreferences() { Preferences::PreferencesManager::Instance()->OpenConfiguration(); }

} // namespace HudManager

NODRETH_COMPONENT(HudManager::HudManager) { type.Method("OpenPreferences", &HudManager::HudManager::OpenPreferences); }
