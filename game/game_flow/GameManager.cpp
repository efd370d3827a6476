/*
 * Turns the outcome of a death into notifications and scene loads. A granted rewarded advert and
 * the wired control meet in one private method, so both continue the game the same way in the
 * running level. The other two ways out invoke their scene event and then hand a fixed scene name
 * to the scene manager.
 */
#include "game/game_flow/GameManager.h"

#include "engine/core/Reflect.h"

#include "game/ads/AdsManager.h"
#include "game/game_flow/SceneManager.h"

namespace Systems::GameManager {

void GameManager::OnCreated() { Instance.Set(*this); }

// A granted rewarded advert continues the game exactly like the continue control.
void GameManager::OnEnabled() { m_subscriptions.Add(Ads::AdsManager::OnAdsRewarded, this, &GameManager::ContinueFromHere); }

void GameManager::PlayerDead() {
    OnGameOver.Raise();
    m_onDead.Invoke();
}

void GameManager::ShowRewardAd() { ContinueFromHere(); }

void GameManager::ContinueFromHere() {
    OnContinue.Raise();
    m_onContinueSuccess.Invoke();
}

void GameManager::TryAgain() {
    m_onTryAgain.Invoke();
    // The call only starts a transition, so this level is still up behind the fade when it
    // returns.
    SceneManager::SceneManager::Instance()->LoadLevelAsync(LevelScene);
}

void GameManager::ExitToMainMenu() {
    m_onBackToMenu.Invoke();
    SceneManager::SceneManager::Instance()->LoadLevelAsync(MenuScene);
}

} // namespace Systems::GameManager

NODRETH_COMPONENT(Systems::GameManager::GameManager) {
    using G = Systems::GameManager::GameManager;
    type.Field("m_onDead", &G::m_onDead);
    type.Field("m_onContinueSuccess", &G::m_onContinueSuccess);
    type.Field("m_onTryAgain", &G::m_onTryAgain);
    type.Field("m_onBackToMenu", &G::m_onBackToMenu);
    type.Method("PlayerDead", &G::PlayerDead);
    type.Method("ShowRewardAd", &G::ShowRewardAd);
    type.Method("TryAgain", &G::TryAgain);
    type.Method("ExitToMainMenu", &G::ExitToMainMenu);
}
