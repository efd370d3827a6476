/*
 * Runs the main menu's opening sequence once, on the first frame, and forwards button calls to the
 * preferences manager, the platform layer or the scene's wiring. The only state it keeps is one
 * key in the preference store, which carries over from one visit to the next.
 */
#include "game/game_flow/MainMenuManager.h"

#include "engine/core/Reflect.h"

#include "engine/prefs/Prefs.h"
#include "engine/platform/Platform.h"
#include "game/game_flow/PreferencesManager.h"

namespace Systems::MainMenu {

void MainMenuManager::OnFirstFrame() {
    m_onLeaderContact.Invoke();
    // Tested before the key is written below: the first opening finds no key and skips the card,
    // the second finds it. Writing first would show the card on the very first visit.
    if (Engine::Prefs::HasKey(IntoMainMenuKey)) m_showImproveGameFromSecondTimeMainMenu.Invoke();
    Engine::Prefs::SetInt(IntoMainMenuKey, 1);
}

void MainMenuManager::OpenPreferences() { Preferences::PreferencesManager::Instance()->OpenConfiguration(); }
void MainMenuManager::QuitGame() { Engine::Platform::Quit(); }
void MainMenuManager::OpenLink(std::string _url) { Engine::Platform::OpenURL(_url); }
void MainMenuManager::TryOpenCharactersScene() { m_onLoadCharactersScene.Invoke(); }

} // namespace Systems::MainMenu

NODRETH_COMPONENT(Systems::MainMenu::MainMenuManager) {
    using M = Systems::MainMenu::MainMenuManager;
    type.Field("m_onLoadCharactersScene", &M::m_onLoadCharactersScene);
    type.Field("m_onLeaderContact", &M::m_onLeaderContact);
    type.Field("m_showImproveGameFromSecondTimeMainMenu", &M::m_showImproveGameFromSecondTimeMainMenu);
    type.Method("OpenPreferences", &M::OpenPreferences);
    type.Method("QuitGame", &M::QuitGame);
    type.Method("OpenLink", &M::OpenLink);
    type.Method("TryOpenCharactersScene", &M::TryOpenCharactersScene);
}
