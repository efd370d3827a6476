// The level's game manager with the real player controller: a death takes
// control away and a continue gives it back in place, code hearing of each
// before the scene's wiring does.
#include "tests/game/first_person/PlayerRig.h"

#include "game/ads/AdsManager.h"
#include "game/game_flow/GameManager.h"

#include <string>
#include <vector>

using Systems::GameManager::GameManager;
using UiTest::Screen;

namespace GameFlowTest {
namespace {

class GameManagerTest : public FirstPersonTest::PlayerRig {
protected:
    void SetUp() override {
        PlayerRig::SetUp();
        manager = &world.CreateObject("GameManager").AddComponent<GameManager>();
        // The level's player comes to life after its game manager.
        controll->SetEnabled(false);
        controll->SetEnabled(true);
    }
    // Distance walked in half a second with the joystick held forwards.
    float Walked() {
        const Engine::Vector3 from = Position();
        world.StepSeconds(0.5f, FirstPersonTest::kFrame);
        return Position().z - from.z;
    }
    GameManager* manager = nullptr;
};

TEST_F(GameManagerTest, ADeathTakesControlAwayAndAContinueGivesItBackWhereThePlayerFell) {
    EXPECT_EQ(GameManager::Instance().TryGet(), manager);
    Down(Screen(-300, 0));
    MoveTo(Screen(-300, 100));
    EXPECT_GT(Walked(), 0.1f);

    manager->PlayerDead();
    EXPECT_FALSE(controll->PlayerCanBeContolling());
    const Engine::Vector3 fell = Position();
    EXPECT_EQ(Walked(), 0.0f);

    manager->ShowRewardAd();
    EXPECT_TRUE(controll->PlayerCanBeContolling());
    EXPECT_EQ(Position(), fell); // nothing moved the player back
    EXPECT_GT(Walked(), 0.1f);

    // Disabled, the controller hears neither any more.
    controll->SetEnabled(false);
    EXPECT_EQ(manager->OnGameOver.Count(), 0u);
    EXPECT_EQ(manager->OnContinue.Count(), 0u);
}

TEST_F(GameManagerTest, CodeSubscribersHearBeforeTheScenesWiring) {
    struct Case {
        const char* name;
        void (*call)(GameManager&);
        Engine::Event<GameManager::GameEvents>& event;
        Engine::SceneEvent& scene;
    };
    const Case cases[] = {
        {"death", [](GameManager& m) { m.PlayerDead(); }, manager->OnGameOver, manager->m_onDead},
        {"continue", [](GameManager& m) { m.ShowRewardAd(); }, manager->OnContinue, manager->m_onContinueSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        c.scene.AddListener([&] { heard.push_back("scene"); });
        const auto code = c.event.Add([&] { heard.push_back("code"); });
        c.call(*manager);
        EXPECT_EQ(heard, (std::vector<std::string>{"code", "scene"}));
        c.scene.RemoveAllListeners();
        c.event.Remove(code);
    }
}

TEST_F(GameManagerTest, AGrantedRewardContinuesLikeTheContinueControl) {
    int continued = 0;
    manager->m_onContinueSuccess.AddListener([&] { ++continued; });
    manager->PlayerDead();
    Systems::Ads::AdsManager::OnAdsRewarded.Raise();
    EXPECT_TRUE(controll->PlayerCanBeContolling());
    EXPECT_EQ(continued, 1);

    // A level gone takes its game manager off the reward.
    world.Destroy(manager->Object());
    FirstPersonTest::PlayerRig::Frame();
    Systems::Ads::AdsManager::OnAdsRewarded.Raise();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(Systems::Ads::AdsManager::OnAdsRewarded.Count(), 0u);
}

} // namespace
} // namespace GameFlowTest
