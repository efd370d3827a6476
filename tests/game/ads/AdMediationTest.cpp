/*
 * Plays adverts through the house ad service in a headless world, from load to reward and close,
 * and checks the log lines, load counts and clocks that result. The fixture puts a mediation and a
 * router on one object; most tests ask the router to show something, then act for the player on
 * the service by tapping, skipping or closing. Answers and notifications pass through the main
 * thread queue, so a request is settled before its later effects are read. The tiered
 * interstitials have a rig of their own, with six units and a fixed remote settings answer that
 * decides how often an advert is tried.
 */
#include "game/ads/AdMediation.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CallAd.h"
#include "game/game_flow/GameManager.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/services/HouseAds.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Text.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Engine::HouseAds;
using Systems::Ads::AdsManager;

// Thirty frames make a second, so StepFrames(30, kFrame) advances a world by one second.
constexpr float kFrame = 1.0f / 30.0f;

// The tests pass a fill of 1 or 0 only, so whether an advert loads never hangs on chance. The
// failure message is the text that ends the mediation's failed-to-load lines. Tests that need a
// delay or another click address change the returned copy before SetUnit.
Engine::HouseAds::UnitConfig Unit(AdKind kind, double fill, Reward reward = {"continue", 1.0}) {
    UnitConfig u;
    u.kind = kind;
    u.fillRate = fill;
    u.latencySeconds = 0.0;
    u.failureMessage = "No fill";
    u.creatives = {{"ads/interstitial_donors.png", "https://nodreth.example/donors"}};
    u.reward = reward;
    return u;
}

// Every test gets a fresh world, and with it a fresh service. SetUp only configures units; Start
// is a separate call so that a test can first change a fill rate that the opening loads will meet.
class AdMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Platform::SetHeadless(true); // taps open nothing on this desktop
        // A rewarded video lasts one second here, so the waits of 1.2 and 2 seconds below outlast
        // it.
        ads().SetRewardedSeconds(1.0f);
        Units(1, 1, 1);
    }
    Service& ads() { return world.Service<Service>(); }
    // Replaces the setup of all three test units, and may be called again in the middle of a test
    // to change what later requests get.
    void Units(double interstitial, double rewarded, double banner, Reward reward = {"continue", 1.0}) {
        ads().SetUnit("house-test-interstitial", Unit(AdKind::Interstitial, interstitial));
        ads().SetUnit("house-test-rewarded", Unit(AdKind::RewardedVideo, rewarded, reward));
        ads().SetUnit("house-test-banner", Unit(AdKind::Banner, banner));
    }
    // An object with the mediation and the router, started and settled.
    AdMediation& Start(bool testing = true) {
        auto& o = world.CreateObject("Ads");
        mediation = &o.AddComponent<AdMediation>();
        mediation->isTesting = testing;
        mediation->appId = "house-app-1";
        router = &o.AddComponent<AdsManager>();
        // The router reaches the mediation through this reference, so it is set before the first
        // step, like the mediation's own fields: the mediation starts in that step and asks for
        // its first interstitial and rewarded video.
        router->m_adMediation = Engine::Ref<AdMediation>(mediation);
        world.Step(kFrame);
        Settle();
        return *mediation;
    }
    // Every load answered and every notification handled.
    void Settle() {
        // Both conditions are needed: an answered load may still have its notification waiting in
        // the queue, and handling a notification, such as a close, can begin another load.
        EXPECT_TRUE(Testing::PumpUntil(world, [&] {
            return ads().LoadsInFlight() == 0 && world.Service<Engine::MainThreadQueue>().Pending() == 0;
        }));
        // One more frame passes even when the wait was over at once.
        world.Step(kFrame);
    }
    // The mediation's own lines (not the service's or the platform's).
    std::vector<std::string> Lines() const {
        // Picks lines by how they begin or end. A mediation message worded outside these three
        // patterns would be left out, and the exact comparisons below would not notice it.
        std::vector<std::string> out;
        for (const auto& l : log.Lines())
            if (l.text.starts_with("Handle") || l.text.starts_with("El ") || l.text.ends_with("not ready yet."))
                out.push_back(l.text);
        return out;
    }
    // Searches the whole log, the service's lines included, for one exact text; order and repeats
    // do not matter here.
    bool Logged(const std::string& line) const {
        for (const auto& l : log.Lines())
            if (l.text == line) return true;
        return false;
    }

    // Declared before the world, so it captures from before the world is built until after it is
    // destroyed.
    Engine::LogCapture log;
    Engine::World world;
    // Both components belong to objects in the world; these pointers stay null until a test
    // creates them.
    AdMediation* mediation = nullptr;
    AdsManager* router = nullptr;
};

// The opening loads use the test units, and the app id never reaches the service, though its
// adapter is still initialised.
TEST_F(AdMediationTest, TestModeSkipsTheAppIdButInitialisesTheAdapterAndLoadsTestUnits) {
    Start();
    EXPECT_FALSE(ads().Initialized());
    EXPECT_TRUE(ads().AdapterInitialized());
    EXPECT_EQ(mediation->interstitial->AdUnit(), "house-test-interstitial");
    EXPECT_EQ(mediation->rewardBasedVideo->AdUnit(), "house-test-rewarded");
    // The request says outright that it is not child-directed: the tag is set, and its value is
    // false.
    const AdRequest& request = mediation->interstitial->LastRequest();
    EXPECT_TRUE(request.childDirectedSet);
    EXPECT_FALSE(request.tagForChildDirectedTreatment);
    // The whole list is compared, so this also shows that the interstitial is announced first and
    // that nothing else was said.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"HandleInterstitialLoaded event received.",
                                                  "HandleRewardBasedVideoLoaded event received."}));
    EXPECT_EQ(mediation->bannerView, nullptr); // no banner at start
}

// No unit ids are given for real use, so both requests carry an empty one. The service refuses
// them, and its reason must arrive unchanged at the end of the mediation's lines.
TEST_F(AdMediationTest, OutsideTestModeTheServiceGetsTheAppIdAndEmptyUnitsFailAsTheServiceSays) {
    Start(false);
    EXPECT_TRUE(ads().Initialized());
    EXPECT_EQ(ads().AppId(), "house-app-1");
    const std::string why = "Ad unit \"\" is not one of the house network's units";
    EXPECT_TRUE(Logged("HandleInterstitialFailedToLoad event received with message: " + why));
    EXPECT_TRUE(Logged("HandleRewardBasedVideoFailedToLoad event received with message: " + why));
}

TEST_F(AdMediationTest, InterstitialNotReadyIsRefusedAndAClosedOneIsReplacedButAFailedOneNeverRetried) {
    // Set before Start, because the load that must fail is the one made at start.
    Units(0, 1, 1);
    Start();
    ASSERT_TRUE(Logged("HandleInterstitialFailedToLoad event received with message: No fill"));
    const auto failed = mediation->interstitial;
    for (int i = 0; i < 3; ++i) router->ShowInterstitial();
    // A whole second goes by to give a retry time to happen; the same object with one load shows
    // that none did.
    world.StepFrames(30, kFrame);
    EXPECT_EQ(mediation->interstitial, failed);
    EXPECT_EQ(failed->Loads(), 1);
    // Two lines from the start, the failed interstitial and the loaded video, then one refusal for
    // each of the three requests.
    EXPECT_EQ(Lines().size(), 2u + 3u);
    EXPECT_EQ(Lines().back(), "Interstitial is not ready yet.");

}

TEST_F(AdMediationTest, InterstitialAskedForBeforeItLoadsIsRefusedThenShownAndReplacedOnClose) {
    UnitConfig slow = Unit(AdKind::Interstitial, 1);
    slow.latencySeconds = 0.5;
    ads().SetUnit("house-test-interstitial", slow);
    // Built by hand because Start settles, which would wait for the very load that must still be
    // under way.
    auto& o = world.CreateObject("Ads");
    mediation = &o.AddComponent<AdMediation>();
    router = &o.AddComponent<AdsManager>();
    router->m_adMediation = Engine::Ref<AdMediation>(mediation);
    world.Step(kFrame);
    router->ShowInterstitial();
    EXPECT_TRUE(Logged("Interstitial is not ready yet."));
    EXPECT_EQ(mediation->interstitial->Loads(), 1); // no new load
    Settle();
    // Longer than the unit's latency of 0.5 seconds.
    world.StepSeconds(0.6f, kFrame);
    ASSERT_TRUE(mediation->interstitial->IsLoaded());
    router->ShowInterstitial();
    Settle();
    ASSERT_NE(ads().Fullscreen(), nullptr);
    const auto shown = mediation->interstitial;
    std::string error;
    ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
    Settle();
    EXPECT_NE(mediation->interstitial, shown); // a new one, asked for at once
    // Loads are counted per interstitial, so 1 is the replacement's own first request.
    EXPECT_EQ(mediation->interstitial->Loads(), 1);
}

// Walks a banner, an interstitial, a banner without fill and a rewarded video through their
// notifications, then compares the whole log at the end. Each step settles before the next, or
// their lines could mix.
TEST_F(AdMediationTest, NotificationsLogTheirLinesAsWritten) {
    Start();
    // Drops the two loaded lines from the start, which are not part of the list below.
    log.Clear();
    std::string error;
    // A banner: loaded only says it loaded; a tap opens it, leaves the application and comes back.
    router->ShowBannetAtBotton();
    Settle();
    ASSERT_TRUE(ads().TapBanner(AdPosition::Bottom, error)) << error;
    Settle();
    // An interstitial: opening, a tap, closed (and the next one loads).
    router->ShowInterstitial();
    Settle();
    // Showing it gave the opened line already, so this tap adds only the one about leaving the
    // application.
    ASSERT_TRUE(ads().TapFullscreen(error)) << error;
    ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
    Settle();
    // A banner that does not fill.
    Units(1, 1, 0);
    router->ShowBannetAtTop();
    Settle();
    // A rewarded video tapped while it plays, then skipped (and the next one loads).
    router->ShowRewardedAd();
    Settle();
    ASSERT_TRUE(ads().TapFullscreen(error)) << error;
    // Skipping also closes the video, so no separate close is needed and no reward line follows.
    ASSERT_TRUE(ads().SkipRewarded(error)) << error;
    Settle();
    // Four lines for the first banner, four for the interstitial, one for the unfilled banner and
    // five for the video. Some end in a full stop and some do not, and the comparison is exact, so
    // changing a handler's wording breaks it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "HandleAdLoaded event received.",
                           "HandleAdOpened event received",
                           "HandleAdLeftApplication event received",
                           "HandleAdClosed event received",
                           "HandleInterstitialOpened event received",
                           "HandleInterstitialLeftApplication event received",
                           "HandleInterstitialClosed event received",
                           "HandleInterstitialLoaded event received.",
                           "HandleFailedToReceiveAd event received with message: No fill",
                           "HandleRewardBasedVideoOpened event received",
                           "HandleRewardBasedVideoStarted event received",
                           "HandleRewardBasedVideoLeftApplication event received",
                           "HandleRewardBasedVideoClosed event received",
                           "HandleRewardBasedVideoLoaded event received.",
                       }));
}

TEST_F(AdMediationTest, BannerAtTopReplacesTheBottomOneAndDestroyingTwiceAsksTwice) {
    Start();
    router->DestroyBanner(); // none yet: nothing
    router->ShowBannetAtBotton();
    Settle();
    auto bottom = mediation->bannerView;
    ASSERT_EQ(ads().DisplayedBanners().size(), 1u);
    EXPECT_EQ(ads().DisplayedBanners()[0]->Position(), AdPosition::Bottom);
    router->ShowBannetAtTop();
    // Read before settling: the old banner is destroyed within the request for the new one, not
    // when the new one has loaded.
    EXPECT_EQ(bottom->DestroyCalls(), 1);
    Settle();
    ASSERT_EQ(ads().DisplayedBanners().size(), 1u);
    EXPECT_EQ(ads().DisplayedBanners()[0]->Position(), AdPosition::Top);
    auto top = mediation->bannerView;
    router->DestroyBanner();
    // The mediation keeps its pointer to a destroyed banner, so the second call reaches the same
    // view and raises its count to 2.
    router->DestroyBanner();
    EXPECT_EQ(top->DestroyCalls(), 2);
    EXPECT_EQ(mediation->bannerView, top); // kept after it is destroyed
    EXPECT_TRUE(ads().DisplayedBanners().empty());
}

// The amount only changes the log line; even a reward of 0 continues the game, and exactly once.
// The cases also fix how amounts are written: 1234567 in full rather than with an exponent, and
// 2.5 and 0.1 without trailing zeros.
TEST_F(AdMediationTest, RewardOfAnyAmountContinuesTheGameOnce) {
    const struct {
        double amount;
        const char* line;
    } cases[] = {{10, "HandleRewardBasedVideoRewarded event received for 10 continue"},
                 {2.5, "HandleRewardBasedVideoRewarded event received for 2.5 continue"},
                 {0, "HandleRewardBasedVideoRewarded event received for 0 continue"},
                 {1234567, "HandleRewardBasedVideoRewarded event received for 1234567 continue"},
                 {0.1, "HandleRewardBasedVideoRewarded event received for 0.1 continue"}};
    // The game's flow must exist for the reward to reach: the count goes up through its
    // OnContinue.
    auto& flow = world.CreateObject("GameManager").AddComponent<Systems::GameManager::GameManager>();
    int continued = 0;
    flow.OnContinue.Add([&] { ++continued; });
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The video for this round is already loaded, from the start or from the last close, yet
        // the line must show this amount: the reward follows the unit's present setup, not the one
        // at loading.
        Units(1, 1, 1, {"continue", c.amount});
        log.Clear();
        continued = 0;
        router->ShowRewardedAd();
        Settle();
        EXPECT_GT(ads().RewardedSecondsLeft(), 0.0f);
        std::string error;
        EXPECT_FALSE(ads().CloseFullscreen(error)); // still playing
        EXPECT_TRUE(Testing::PumpUntil(world, [&] { return continued > 0; }));
        // Five more frames would bring out a second reward before the count is checked.
        world.StepFrames(5, kFrame);
        ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
        Settle();
        EXPECT_EQ(continued, 1);
        // The reward comes while the advert is still open, so its two lines stand before the
        // closed one.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"HandleRewardBasedVideoOpened event received",
                                                      "HandleRewardBasedVideoStarted event received", c.line,
                                                      "El USUARIO FUE BONIFICADO!",
                                                      "HandleRewardBasedVideoClosed event received",
                                                      "HandleRewardBasedVideoLoaded event received."}));
    }
}

TEST_F(AdMediationTest, SkippedRewardedVideoGrantsNothing) {
    Start();
    int rewarded = 0;
    // The event is static and belongs to no world, so the handler, which refers to a local
    // variable, has to be removed again before the test ends.
    auto h = AdsManager::OnAdsRewarded.Add([&] { ++rewarded; });
    router->ShowRewardedAd();
    Settle();
    std::string error;
    ASSERT_TRUE(ads().SkipRewarded(error)) << error;
    // Twice the video's length, so a reward that was merely late would show up.
    world.StepSeconds(2, kFrame);
    AdsManager::OnAdsRewarded.Remove(h);
    EXPECT_EQ(rewarded, 0);
    EXPECT_TRUE(Logged("HandleRewardBasedVideoClosed event received"));
}

TEST_F(AdMediationTest, EveryNotificationIsATraceLine) {
    // Opened before Start, because the two lines wanted are the loads made at start.
    Engine::Trace::Capture trace;
    Start();
    const auto lines = trace.Of("ad");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "interstitial");
    EXPECT_EQ(lines[0]["notification"], "loaded");
    EXPECT_EQ(lines[1]["unit"], "house-test-rewarded");
}

// The tap itself succeeds for every address; what differs is whether a urlOpened line or the
// refusal is written. The last case shows that the scheme is compared with its case: HTTPS in
// capitals opens nothing.
TEST_F(AdMediationTest, TappedCreativeOpensOnlyAnHttpOrHttpsAddress) {
    const struct {
        const char* click;
        bool opened;
    } cases[] = {{"https://nodreth.example/donors", true}, {"http://127.0.0.1:8765/", true},
                 {"javascript:alert(1)", false},          {"file:///etc/passwd", false},
                 {"", false},                             {"HTTPS://nodreth.example/", false}};
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        UnitConfig banner = Unit(AdKind::Banner, 1);
        banner.creatives = {{"ads/banner_donors.png", c.click}};
        // Set before the banner is requested, so the banner shown in this round carries this
        // round's address.
        ads().SetUnit("house-test-banner", banner);
        router->ShowBannetAtBotton();
        Settle();
        // Started after the banner has settled, so it holds only what the tap causes.
        Engine::Trace::Capture trace;
        log.Clear();
        std::string error;
        ASSERT_TRUE(ads().TapBanner(AdPosition::Bottom, error)) << error;
        Settle();
        EXPECT_EQ(trace.Of("urlOpened").size(), c.opened ? 1u : 0u);
        EXPECT_EQ(Logged("Ads: the creative's click address is not http or https; nothing is opened"), !c.opened);
    }
}

TEST_F(AdMediationTest, RewardWithNoRouterIsReportedAndTheGameGoesOn) {
    auto& o = world.CreateObject("MediationOnly");
    mediation = &o.AddComponent<AdMediation>();
    world.Step(kFrame);
    Settle();
    // Called on the mediation itself, since this object has no router to go through.
    mediation->ShowRewardBasedVideo();
    Settle();
    world.StepSeconds(1.2f, kFrame);
    std::string error;
    ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
    Settle();
    // The bonus line is written although the reward has nowhere to go; the error it causes must
    // not stop the close and the next load from working.
    EXPECT_TRUE(Logged("El USUARIO FUE BONIFICADO!"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << "the missing router, once";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "MediationOnly (AdMediation) failed: missing reference"));
    EXPECT_TRUE(mediation->rewardBasedVideo->IsLoaded()) << "closed and asked for again as usual";
}

TEST_F(AdMediationTest, GameStandsStillUnderAFullScreenAdvertAndGoesOnAfter) {
    Start();
    auto& mixer = world.Service<Engine::AudioMixer>();
    // A scale other than 1 tells restoring the old value apart from simply setting 1.
    world.GetClock().timeScale = 0.5f; // a slowed game gets its own scale back
    router->ShowInterstitial();
    Settle();
    ASSERT_NE(ads().Fullscreen(), nullptr);
    const double frozen = world.GetClock().time;
    // The world is stepped for three seconds, but its clock must read exactly the same afterwards.
    world.StepSeconds(3, kFrame);
    EXPECT_EQ(world.GetClock().time, frozen) << "game time waits";
    EXPECT_TRUE(mixer.IsSilenced()) << "and so does sound";
    std::string error;
    ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
    EXPECT_FALSE(mixer.IsSilenced());
    EXPECT_EQ(world.GetClock().timeScale, 0.5f);
    world.StepSeconds(1, kFrame);
    // One second at half speed is 0.5 seconds of game time, give or take two frames.
    EXPECT_NEAR(world.GetClock().time - frozen, 0.5, 2 * kFrame);

    // The rewarded video's countdown runs on the advert's own clock meanwhile.
    world.GetClock().timeScale = 1.0f;
    int rewarded = 0;
    auto h = AdsManager::OnAdsRewarded.Add([&] { ++rewarded; });
    router->ShowRewardedAd();
    Settle();
    // The reward has to arrive while the game's time scale is 0, which a countdown on game time
    // could never manage.
    EXPECT_TRUE(Testing::PumpUntil(world, [&] { return rewarded == 1; }));
    AdsManager::OnAdsRewarded.Remove(h);
    EXPECT_EQ(world.GetClock().timeScale, 0.0f) << "until it is closed";
    ASSERT_TRUE(ads().CloseFullscreen(error)) << error;
    EXPECT_EQ(world.GetClock().timeScale, 1.0f);
}

// ---- Tiered interstitials -------------------------------------------------

// A world with tiered interstitials on six units of the given fill rates.
struct TierRig {
    Service& ads() { return world.Service<Service>(); }
    // Needs six fill rates, in the order 6, 4, 3, 2, 1, Any; the loop reads all six. The returned
    // component lives in this rig's world, so the rig must outlive it.
    CallAd& Start(const std::vector<double>& fills, Engine::ConfigOrigin origin, Engine::RuntimeConfig::Values values) {
        const char* tiers[] = {"t6", "t4", "t3", "t2", "t1", "tAny"};
        for (size_t i = 0; i < 6; ++i) ads().SetUnit(tiers[i], Unit(AdKind::Interstitial, fills[i]));
        // The answer is fixed before the component exists, so its period is known by the time
        // Start returns.
        world.Service<Engine::RemoteSettings>().UseFixedAnswer(origin, std::move(values));
        auto& o = world.CreateObject("Tiers");
        text = &world.CreateObject("Label", &o.GetTransform()).AddComponent<Engine::Text>();
        auto& c = o.AddComponent<CallAd>();
        // These ids have to match the names in tiers, or the service would not know the units.
        c._interstitial6 = "t6";
        c._interstitial4 = "t4";
        c._interstitial3 = "t3";
        c._interstitial2 = "t2";
        c._interstitial1 = "t1";
        c._interstitialAny = "tAny";
        c.text = Engine::Ref<Engine::Text>(text);
        world.Step(kFrame);
        Settle();
        return c;
    }
    void Settle() {
        EXPECT_TRUE(Testing::PumpUntil(world, [&] {
            return ads().LoadsInFlight() == 0 && world.Service<Engine::MainThreadQueue>().Pending() == 0;
        }));
    }
    Engine::World world;
    Engine::Text* text = nullptr;
};

// The first filled tier from 6 down to Any wins. With {0, 0, 1, 0, 1, 0}, tiers 6 and 4 are empty,
// so 3 is shown even though 1 has loaded too.
TEST(CallAdTest, ShowsTheBestLoadedTierAndWritesItsLabel) {
    const struct {
        std::vector<double> fills; // tiers 6, 4, 3, 2, 1, Any
        const char* label;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1}, "6"},   {{0, 1, 1, 1, 1, 1}, "4"}, {{0, 0, 1, 0, 1, 0}, "3"},
        {{0, 0, 0, 1, 0, 0}, "2"},   {{0, 0, 0, 0, 1, 1}, "1"}, {{0, 0, 0, 0, 0, 1}, "Any"},
        {{0, 0, 0, 0, 0, 0}, "No ads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TierRig inner;
        CallAd& tiers = inner.Start(c.fills, Engine::ConfigOrigin::Remote, {{"AdsRate", int64_t{30}}});
        EXPECT_EQ(tiers.secondsEveryAd, 30);
        // One full period of 30 seconds, enough for the first attempt.
        inner.world.StepSeconds(30, kFrame);
        EXPECT_EQ(inner.text->GetText(), c.label);
        EXPECT_EQ(inner.ads().Fullscreen() != nullptr, std::string(c.label) != "No ads");
        // The game stands still under the advert: the player closes it first.
        std::string error;
        if (inner.ads().Fullscreen()) {
            ASSERT_TRUE(inner.ads().CloseFullscreen(error)) << error;
        }
        // Ten seconds after the attempt, every tier is asked for again.
        const int before = tiers.interstitialAny->Loads();
        // The last tier stands for all six here: a new object in its place means that the tiers
        // were renewed, whichever of them was shown.
        const auto any = tiers.interstitialAny;
        // The extra tenth of a second, three frames, takes the world past the reload.
        inner.world.StepSeconds(10.1f, kFrame);
        EXPECT_NE(tiers.interstitialAny, any);
        EXPECT_EQ(before, 1);
    }
}

// Default settings give 120 seconds even when they carry an AdsRate of 45. Remote and cached ones
// are believed, and if the key is missing from them the period is 0.
TEST(CallAdTest, PeriodComesFromAdsRateUnlessTheSettingsAreDefaults) {
    const struct {
        Engine::ConfigOrigin origin;
        Engine::RuntimeConfig::Values values;
        int seconds;
    } cases[] = {
        {Engine::ConfigOrigin::Default, {{"AdsRate", int64_t{45}}}, 120},
        {Engine::ConfigOrigin::Remote, {{"AdsRate", int64_t{45}}}, 45},
        {Engine::ConfigOrigin::Cached, {{"AdsRate", int64_t{60}}}, 60},
        {Engine::ConfigOrigin::Remote, {}, 0},
    };
    for (const auto& c : cases) {
        TierRig inner;
        CallAd& tiers = inner.Start({1, 1, 1, 1, 1, 1}, c.origin, c.values);
        EXPECT_EQ(tiers.secondsEveryAd, c.seconds);
    }
}

TEST(CallAdTest, EachFetchReplacesTheScheduleInsteadOfAddingOne) {
    TierRig rig;
    Engine::Trace::Capture trace(rig.world);
    // No tier fills, so each attempt writes "No ads" and can be counted, and no advert opens to
    // stop the game clock.
    rig.Start({0, 0, 0, 0, 0, 0}, Engine::ConfigOrigin::Remote, {{"AdsRate", int64_t{20}}});
    // Two more completions, as a remote-settings component fetching at start and on request would give.
    Engine::RemoteSettings::Get().StartFetch();
    Engine::RemoteSettings::Get().StartFetch();
    rig.world.StepSeconds(61, kFrame);
    int attempts = 0;
    for (const auto& line : trace.Of("text"))
        if (line.value("text", "") == "No ads") ++attempts;
    // If each of the three completions kept a schedule of its own, there would be nine.
    EXPECT_EQ(attempts, 3); // at 20, 40 and 60 s: one schedule
}

// A completed fetch starts the schedule again, but the reload owed to the last attempt must
// survive it, even when both fall in the same frame.
TEST(CallAdTest, ACompletionInTheFrameTheReloadFallsDueKeepsTheReload) {
    TierRig rig;
    CallAd& tiers = rig.Start({1, 1, 1, 1, 1, 1}, Engine::ConfigOrigin::Remote, {{"AdsRate", int64_t{30}}});
    ASSERT_TRUE(Testing::PumpUntil(rig.world, [&] { return rig.text->GetText() == "6"; }));
    const double shownAt = rig.world.GetClock().time;
    std::string error;
    // The clock stands still under the advert, so without closing it the wait below would never
    // end.
    ASSERT_TRUE(rig.ads().CloseFullscreen(error)) << error;
    // Up to the frame before the reload; that frame's notifications bring a completion.
    const auto shown = tiers.interstitial6;
    while (rig.world.GetClock().time + kFrame < shownAt + CallAd::kReloadDelay - 1e-4) rig.world.Step(kFrame);
    // The loop stops one frame short of kReloadDelay after the show, with 1e-4 allowed for
    // rounding, so the old interstitial must still be there.
    ASSERT_EQ(tiers.interstitial6, shown) << "the reload ran before its frame";
    // Posted to the queue rather than raised here, so that it is handled inside the next step, the
    // one in which the reload is due.
    rig.world.Service<Engine::MainThreadQueue>().Post([] {
        Engine::RemoteSettings::FetchCompleted.Raise({Engine::ConfigOrigin::Remote, Engine::ConfigRequestStatus::Success});
    });
    rig.world.Step(kFrame);
    EXPECT_NE(tiers.interstitial6, shown) << "the reload was lost";
    rig.Settle();
    // The next attempt, a period after the completion, offers the best tier again.
    rig.world.StepSeconds(30, kFrame);
    EXPECT_EQ(rig.text->GetText(), "6");
}

// A period of 0 means a single attempt, not one in every frame, and a negative one means none at
// all. Thirty seconds without fill leave time for repeats to show.
TEST(CallAdTest, RateOfZeroTriesOnceAndANegativeRateNever) {
    const struct {
        int64_t rate;
        int attempts;
    } cases[] = {{0, 1}, {-5, 0}};
    for (const auto& c : cases) {
        TierRig inner;
        Engine::Trace::Capture trace(inner.world);
        inner.Start({0, 0, 0, 0, 0, 0}, Engine::ConfigOrigin::Remote, {{"AdsRate", c.rate}});
        inner.world.StepSeconds(30, kFrame);
        int attempts = 0;
        for (const auto& line : trace.Of("text"))
            if (line.value("text", "") == "No ads") ++attempts;
        EXPECT_EQ(attempts, c.attempts) << c.rate;
    }
}

} // namespace
