// The main menu's code: what the menu raises as it opens (a welcome every
// time, the "help us improve" card from the second visit on), and the
// operations its buttons call.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

#include <string>

namespace Systems::MainMenu {

class MainMenuManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    Engine::SceneEvent m_onLoadCharactersScene;
    Engine::SceneEvent m_onLeaderContact; // every opening, first of all
    Engine::SceneEvent m_showImproveGameFromSecondTimeMainMenu;

    // Present (holding 1) once the menu has opened on this device.
    static constexpr const char* IntoMainMenuKey = "IntoMainMenu";

    void OpenPreferences();
    void QuitGame();
    // The address comes from the button's wiring; none is built in here.
    void OpenLink(std::string _url);
    void TryOpenCharactersScene();

    void OnFirstFrame() override;
};

} // namespace Systems::MainMenu
