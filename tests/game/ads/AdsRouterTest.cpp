/*
 * Checks when the interstitial timer comes due and how the ads router passes requests on. The
 * timer tests step a World by hand and read due times off its clock, with forced draws, a seed or
 * equal bounds so that results repeat. The router tests never step the world and judge forwarding
 * by the log. Signals travel over class-wide events, so a handler added here has to be removed
 * before what it captures goes away.
 */
#include "game/ads/AdMediation.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RemoteConfigManager.h"
#include "game/ads/ShowAdEvery.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Systems::Ads::AdsManager;
using Systems::Ads::ShowAdEvery;
using Systems::RemoteConfig::RemoteConfigManager;

// Quarter-second frames: exact in binary, so due times land on frame edges.
constexpr float kFrame = 0.25f;

class AdsRouterTest : public ::testing::Test {
protected:
    // Subscribes as well as creating, and keeps just the latest handle, so call it at most once in
    // a test: TearDown would leave an earlier handler behind.
    ShowAdEvery& Timer(int minMinutes, int maxMinutes) {
        auto& timer = world.CreateObject("Timer").AddComponent<ShowAdEvery>();
        timer.m_minMinutes = minMinutes;
        timer.m_maxMinutes = maxMinutes;
        handle = ShowAdEvery::OnShowAdByTime.Add([this] { dueAt.push_back(world.GetClock().time); });
        return timer;
    }
    // Seconds between successive due times, the first counted from the timer's first frame.
    std::vector<double> Waits() const {
        std::vector<double> out;
        double last = 0;
        for (double t : dueAt) {
            out.push_back(t - last);
            last = t;
        }
        return out;
    }
    // The event outlives the fixture and the handler holds `this`; left subscribed, it would write
    // into a destroyed vector during a later test.
    void TearDown() override { ShowAdEvery::OnShowAdByTime.Remove(handle); }

    Engine::World world;
    std::vector<double> dueAt;
    Engine::Event<void()>::Handle handle = 0;
};

TEST_F(AdsRouterTest, TimerWaitsWithinItsBoundsFirstAfterTheStartDelay) {
    struct Case {
        int minMinutes, maxMinutes;
        std::vector<int32_t> draws; // forced; clamped into the draw's range
        std::vector<double> waits;
    };
    // A draw runs from min * 60 up to, but not including, max * 60 seconds, and the first wait
    // carries 5 s more. For 5 to 10 minutes a forced 0 clamps to 300, giving 305 then 300; INT_MAX
    // clamps to 599, giving 604 then 599.
    const Case cases[] = {
        {5, 10, {0, 0}, {305, 300}},
        {5, 10, {INT_MAX, INT_MAX}, {604, 599}},
        {5, 6, {0, INT_MAX}, {305, 359}},
        {3, 3, {0, INT_MAX}, {185, 180}}, // equal bounds: a fixed wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minMinutes << " to " << c.maxMinutes);
        Engine::World local;
        std::vector<double> due;
        auto h = ShowAdEvery::OnShowAdByTime.Add([&] { due.push_back(local.GetClock().time); });
        auto& timer = local.CreateObject("Timer").AddComponent<ShowAdEvery>();
        timer.m_minMinutes = c.minMinutes;
        timer.m_maxMinutes = c.maxMinutes;
        Engine::Random::ForceNext(c.draws);
        local.Step(kFrame); // the timer's first frame starts its routine at time 0.25
        const double start = local.GetClock().time;
        // One second past the second due time: too early for a third, whose wait would be at least
        // 180 s.
        local.StepSeconds(static_cast<float>(c.waits[0] + c.waits[1]) + 1.0f, kFrame);
        // Removed ahead of the assertion, which returns from the test on failure and would leave a
        // handler pointing at dead locals.
        ShowAdEvery::OnShowAdByTime.Remove(h);
        ASSERT_EQ(due.size(), 2u);
        EXPECT_NEAR(due[0] - start, c.waits[0], kFrame);
        EXPECT_NEAR(due[1] - due[0], c.waits[1], kFrame);
    }
}

TEST_F(AdsRouterTest, RandomWaitsStayInsideTheirRangeAndEqualBoundsAreExact) {
    auto& timer = Timer(5, 10);
    Engine::Random::Seed(7);
    for (int i = 0; i < 2000; ++i) {
        const int s = timer.DrawWaitSeconds();
        ASSERT_GE(s, 300);
        ASSERT_LE(s, 599);
    }
    timer.m_minMinutes = timer.m_maxMinutes = 4;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(timer.DrawWaitSeconds(), 240);
    // A lower bound above the upper one gives the lower bound.
    timer.m_minMinutes = 7;
    timer.m_maxMinutes = 2;
    EXPECT_EQ(timer.DrawWaitSeconds(), 420);
}

TEST_F(AdsRouterTest, BoundsArrivingDuringAWaitApplyFromTheNextDraw) {
    Timer(1, 1);
    world.Step(kFrame);
    world.StepSeconds(30, kFrame); // inside the first 65 s wait
    RemoteConfigManager::OnLoadMinMinutes.Raise(2);
    RemoteConfigManager::OnLoadMaxMinutes.Raise(2);
    // Stops at 186.25 on the clock, a second after the second due time at 185.25. Had the new
    // bounds changed the running wait, the first would not fall at 65.25.
    world.StepSeconds(65 + 120 + 1 - 30, kFrame);
    ASSERT_EQ(dueAt.size(), 2u);
    const auto waits = Waits();
    EXPECT_NEAR(waits[0], 65 + kFrame, kFrame);
    EXPECT_NEAR(waits[1], 120, kFrame);
}

TEST_F(AdsRouterTest, BoundsOfZeroDoNotAskForAnInterstitialEveryFrame) {
    Engine::LogCapture log;
    auto& timer = Timer(5, 6);
    timer.m_minMinutes = 0;
    timer.m_maxMinutes = 0;
    // The forced 0 takes the low end of the wait used in place of the zero bounds, so the timer is
    // quiet for 60 s yet due once before 360 s.
    Engine::Random::ForceNext({0});
    world.StepSeconds(60, kFrame);
    EXPECT_TRUE(dueAt.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "leave no wait"));
    world.StepSeconds(300, kFrame);
    EXPECT_EQ(dueAt.size(), 1u);
}

TEST_F(AdsRouterTest, RouterIsTheLastCreatedAndForwardsToItsMediation) {
    auto& first = world.CreateObject("Ads").AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::Instance(), &first);
    auto& o = world.CreateObject("Ads2");
    auto& mediation = o.AddComponent<AdMediation>();
    auto& router = o.AddComponent<AdsManager>();
    router.m_adMediation = Engine::Ref<AdMediation>(mediation);
    EXPECT_EQ(AdsManager::Instance(), &router);

    Engine::LogCapture log;
    // Nothing has loaded in a world that was never stepped, so both requests end in a not-ready
    // line, which shows they got through.
    router.ShowInterstitial();
    router.ShowRewardedAd();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Interstitial is not ready yet."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Reward based video ad is not ready yet."));
}

TEST_F(AdsRouterTest, RewardRaisesOnceAndNothingWithoutSubscribers) {
    auto& router = world.CreateObject("Ads").AddComponent<AdsManager>();
    router.CallWasRewarded(); // no subscriber: nothing
    int rewarded = 0;
    auto h = AdsManager::OnAdsRewarded.Add([&] { ++rewarded; });
    router.CallWasRewarded();
    AdsManager::OnAdsRewarded.Remove(h);
    EXPECT_EQ(rewarded, 1);
}

TEST_F(AdsRouterTest, DueInterstitialReachesTheRouterOnlyWhileEnabled) {
    auto& o = world.CreateObject("Ads");
    auto& mediation = o.AddComponent<AdMediation>();
    auto& router = o.AddComponent<AdsManager>();
    router.m_adMediation = Engine::Ref<AdMediation>(mediation);
    Engine::LogCapture log;
    ShowAdEvery::OnShowAdByTime.Raise();
    // A request that gets through to the unloaded mediation logs one line, so the count must stay
    // at 1 once the router is disabled.
    EXPECT_EQ(log.Lines().size(), 1u);
    router.SetEnabled(false);
    ShowAdEvery::OnShowAdByTime.Raise();
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
