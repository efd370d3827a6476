/*
 * Checks how hits change a player's health, when death is declared and what the health bar shows.
 * The fixture listens to two static events and writes them into one list, so tests compare their
 * order as well as their number. A hit that leaves a living player at zero or less raises the
 * death event before the damage event; later hits leave the health alone but still raise damage.
 * The bar takes the starting health on its first frame and then changes when UpdateHealth is
 * called.
 */
#include "game/first_person/PlayerHealth.h"
#include "game/first_person/PlayerhealthBar.h"

#include "engine/core/World.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Systems::FirstPerson::Scripts::PlayerHealth;
using Systems::FirstPerson::Scripts::PlayerhealthBar;

// A player with health and a listener that writes down both events in order.
class HealthTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerHealth::OnPlayerDead.Add([this] { heard.push_back("dead"); });
        PlayerHealth::OnPlayerTakedDamage.Add([this] { heard.push_back("damage"); });
    }
    // The events are static and the listeners hold `this`, so leaving them in place would let a
    // later test write into a destroyed fixture. Clear drops every listener, not just these two.
    void TearDown() override {
        PlayerHealth::OnPlayerDead.Clear();
        PlayerHealth::OnPlayerTakedDamage.Clear();
    }
    PlayerHealth& Player(int32_t starting) {
        auto& o = world.CreateObject("Player");
        o.SetActive(false); // designer data is set before the component is created
        auto& health = o.AddComponent<PlayerHealth>();
        health.m_startingHealth = starting;
        // Several tests hit the player without stepping a frame, so the starting health must be in
        // place once this call returns.
        o.SetActive(true);
        return health;
    }

    Engine::World world;
    std::vector<std::string> heard;
};

TEST_F(HealthTest, TheHitThatKillsRaisesDeadBeforeDamage) {
    auto& player = Player(100);
    player.TakeDamage(30);
    player.TakeDamage(30);
    EXPECT_EQ(player.CurrentHealth(), 40.0f);
    EXPECT_FALSE(player.IsDead());
    // 100 - 30 - 30 leaves 40, and this hit lands exactly on 0, which already counts as dead.
    player.TakeDamage(40);
    EXPECT_EQ(player.CurrentHealth(), 0.0f);
    EXPECT_TRUE(player.IsDead());
    EXPECT_EQ(heard, (std::vector<std::string>{"damage", "damage", "dead", "damage"}));
}

TEST_F(HealthTest, HitsAfterDeathChangeNothingButAreStillAnnounced) {
    auto& player = Player(100);
    player.TakeDamage(150);
    EXPECT_EQ(player.CurrentHealth(), -50.0f);
    player.TakeDamage(10);
    // If it counted, this would lift the health from -50 to 450 and revive the player.
    player.TakeDamage(-500);
    EXPECT_EQ(player.CurrentHealth(), -50.0f);
    EXPECT_TRUE(player.IsDead());
    EXPECT_EQ(heard, (std::vector<std::string>{"dead", "damage", "damage", "damage"}));
}

TEST_F(HealthTest, NegativeHitsHealWithoutLimit) {
    auto& player = Player(50);
    player.TakeDamage(-20);
    EXPECT_EQ(player.CurrentHealth(), 70.0f);
    // 70 + 1000 = 1070, far above the starting 50: healing has no upper limit.
    player.TakeDamage(-1000);
    EXPECT_EQ(player.CurrentHealth(), 1070.0f);
    EXPECT_FALSE(player.IsDead());
    EXPECT_EQ(heard, (std::vector<std::string>{"damage", "damage"}));
}

TEST_F(HealthTest, StartingWithNoHealthLivesUntilTheFirstHitEvenOfZero) {
    for (int32_t starting : {0, -5}) {
        heard.clear();
        auto& player = Player(starting);
        // Death is decided in TakeDamage and not by passing frames, so the player lives through
        // these with 0 or -5 health.
        world.StepFrames(3, 1.0f / 30.0f);
        EXPECT_FALSE(player.IsDead());
        player.TakeDamage(0);
        EXPECT_TRUE(player.IsDead()) << starting;
        EXPECT_EQ(player.CurrentHealth(), static_cast<float>(starting));
        EXPECT_EQ(heard, (std::vector<std::string>{"dead", "damage"}));
    }
}

TEST_F(HealthTest, DamageIsDealtByNameFromSceneWiring) {
    auto& player = Player(100);
    const auto* type = Engine::TypeRegistry::Instance().Find<PlayerHealth>();
    ASSERT_NE(type, nullptr);
    const Engine::MethodInfo* hit = type->FindMethod("TakeDamage");
    ASSERT_NE(hit, nullptr);
    hit->invoke(player, Engine::Argument::Int(25));
    EXPECT_EQ(player.CurrentHealth(), 75.0f);
}

TEST_F(HealthTest, TheBarShowsTheStartingHealthAndFollowsOnlyWhenAsked) {
    auto& player = Player(80);
    auto& barObject = world.CreateObject("HealthBar");
    auto& slider = barObject.AddComponent<Engine::Slider>();
    // Set before the first frame so that 80 fits within the slider's range.
    slider.SetMaxValue(80.0f);
    auto& bar = barObject.AddComponent<PlayerhealthBar>();
    bar.m_slider = slider;
    EXPECT_EQ(slider.Value(), 0.0f);

    world.Step(1.0f / 30.0f);
    EXPECT_EQ(slider.Value(), 80.0f);

    player.TakeDamage(30);
    // The health is now 50, but the bar stays at 80 until UpdateHealth copies it.
    world.StepFrames(2, 1.0f / 30.0f);
    EXPECT_EQ(slider.Value(), 80.0f);
    bar.UpdateHealth();
    EXPECT_EQ(slider.Value(), 50.0f);
    // Below zero the slider's own range decides what shows.
    player.TakeDamage(100);
    bar.UpdateHealth();
    EXPECT_EQ(slider.Value(), 0.0f);
    EXPECT_EQ(player.CurrentHealth(), -50.0f);
}

} // namespace
