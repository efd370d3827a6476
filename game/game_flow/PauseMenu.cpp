#include "game/game_flow/PauseMenu.h"

#include "engine/core/GamePause.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/PreferencesManager.h"
#include "game/game_flow/SceneManager.h"

namespace Systems::GameFlow {

void PauseMenu::Pause() {
    if (m_paused || Blocked()) return;
    m_paused = true;
    GetWorld().Service<Engine::GamePause>().Hold(HoldReason);
    m_pausePanel->SetActive(true);
}

void PauseMenu::Resume() {
    if (!m_paused) return;
    m_paused = false;
    m_pausePanel->SetActive(false);
    if (SettingsShown()) Preferences::PreferencesManager::Instance()->m_configurationPanel->SetActive(false);
    GetWorld().Service<Engine::GamePause>().Release(HoldReason);
}

void PauseMenu::OpenSettings() {
    m_pausePanel->SetActive(false);
    Preferences::PreferencesManager::Instance()->OpenConfiguration();
}

void PauseMenu::ExitToMainMenu() {
    // The fade runs on game time: it would never move under the pause.
    Resume();
    Systems::GameManager::GameManager::Instance()->ExitToMainMenu();
}

bool PauseMenu::Blocked() const {
    for (const auto& blocker : m_blockers)
        if (const Engine::SceneObject* shown = blocker.TryGet(); shown && shown->ActiveInHierarchy()) return true;
    // A scene change covering the screen: the player sees nothing to pause.
    const auto manager = Systems::SceneManager::SceneManager::Instance();
    if (const auto* scenes = manager.TryGet()) {
        if (const Engine::SceneObject* overlay = scenes->m_background.TryGet(); overlay && overlay->ActiveInHierarchy()) return true;
    }
    return false;
}

bool PauseMenu::SettingsShown() const {
    const auto preferences = Preferences::PreferencesManager::Instance();
    const auto* manager = preferences.TryGet();
    if (!manager) return false;
    const Engine::SceneObject* panel = manager->m_configurationPanel.TryGet();
    return panel && panel->ActiveInHierarchy();
}

void PauseMenu::OnFirstFrame() {
    // Presses from before this level are not for its pause.
    m_pressesSeen = Engine::Input::Presses(Engine::Input::Command::Pause);
    m_wasFocused = Engine::Input::IsFocused();
}

void PauseMenu::HearPausePresses() {
    const int64_t presses = Engine::Input::Presses(Engine::Input::Command::Pause);
    if (presses == m_pressesSeen) return;
    m_pressesSeen = presses;
    if (!m_paused) Pause();
    else if (SettingsShown()) Preferences::PreferencesManager::Instance()->m_configurationPanel->SetActive(false);
    else Resume();
}

// Runs every frame, paused or not: game time stands still, frames do not.
void PauseMenu::OnFrame() {
    HearPausePresses();
    const bool focused = Engine::Input::IsFocused();
    if (m_wasFocused && !focused) Pause();
    m_wasFocused = focused;
    // Back from the settings opened over the pause.
    if (m_paused && !m_pausePanel->ActiveSelf() && !SettingsShown()) m_pausePanel->SetActive(true);
}

// A level unloaded under the pause must not leave the next scene frozen.
void PauseMenu::OnDisabled() {
    if (!m_paused) return;
    m_paused = false;
    GetWorld().Service<Engine::GamePause>().Release(HoldReason);
}

} // namespace Systems::GameFlow

NODRETH_COMPONENT(Systems::GameFlow::PauseMenu) {
    using P = Systems::GameFlow::PauseMenu;
    type.Field("m_pausePanel", &P::m_pausePanel);
    type.Field("m_blockers", &P::m_blockers);
    type.Method("Pause", &P::Pause);
    type.Method("Resume", &P::Resume);
    type.Method("OpenSettings", &P::OpenSettings);
    type.Method("ExitToMainMenu", &P::ExitToMainMenu);
    type.State("IsPaused", &P::IsPaused);
}
