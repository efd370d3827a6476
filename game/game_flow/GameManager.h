// The level's hub for a death and its three ways out: continue where the
// player fell, try the level again, or go back to the main menu.
//
// Code hears of a death and a continue through OnGameOver and OnContinue
// (the player controller drops and regains control); the scene hears of
// them afterwards through m_onDead and m_onContinueSuccess. Nothing about
// the death is stored here: it shows in the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Subscriptions.h"

namespace Systems::GameManager {

class GameManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using GameEvents = void();

    // ---- Designer fields ------------------------------------------------
    Engine::SceneEvent m_onDead;
    Engine::SceneEvent m_onContinueSuccess;
    Engine::SceneEvent m_onTryAgain;   // just before the level is loaded again
    Engine::SceneEvent m_onBackToMenu; // just before the main menu is loaded

    // Code subscribers hear first, the scene's wiring after them.
    Engine::Event<GameEvents> OnGameOver;
    Engine::Event<GameEvents> OnContinue;

    // The last manager created; nothing clears it.
    static inline Engine::ManagerInstance<GameManager> Instance;

    // None of these looks at what came before: a second death or a continue
    // without one raises the events again.
    void PlayerDead();
    // Continues the game in place; no scene is loaded.
    void ShowRewardAd();
    void TryAgain();
    void ExitToMainMenu();

    static constexpr const char* LevelScene = "Interior-1";
    static constexpr const char* MenuScene = "MainMenu";

    void OnCreated() override;
    void OnEnabled() override;

private:
    void ContinueFromHere();

    Engine::Subscriptions m_subscriptions{this}; // left on disable
};

} // namespace Systems::GameManager
