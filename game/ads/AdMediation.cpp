/*
 * Turns the game's show and destroy calls into requests to the house ads service, picking the test
 * or the real unit id for each kind of advert. OnFirstFrame has to run first: it starts the
 * network, subscribes to the shared rewarded video and requests the first interstitial and video.
 * Each of those two is requested again when its close event arrives, while a banner is built only
 * when asked for. The event handlers write to the log, and a granted reward also goes on to
 * AdsManager, which raises the game's own event.
 */
#include "game/ads/AdMediation.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"

#include <charconv>
#include <string>

using namespace Engine::HouseAds;

// The order matters: the network starts before any advert is requested, and the video's handlers
// are in place before its first load, so that no early loaded or failed notification is missed.
void AdMediation::OnFirstFrame() {
    // appId is used only outside testing; the house adapter below starts in both modes.
    if (!isTesting) MobileAds::Initialize(appId);
    HouseNetworkAdapter::Initialize();

    rewardBasedVideo = RewardBasedVideoAd::Instance();
    // The shared video outlives us: the subscriptions go with this component.
    RewardBasedVideoAd& video = *rewardBasedVideo;
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoLoaded>(video.OnAdLoaded, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoFailedToLoad>(video.OnAdFailedToLoad, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoOpened>(video.OnAdOpening, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoStarted>(video.OnAdStarted, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoRewarded>(video.OnAdRewarded, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoClosed>(video.OnAdClosed, this);
    m_videoSubscriptions.Add<&AdMediation::HandleRewardBasedVideoLeftApplication>(video.OnAdLeavingApplication, this);

    RequestInterstitial();
    RequestRewardBasedVideo();
}

// Used for all three kinds of advert, so that each request carries the same explicit tag: not
// directed at children.
AdMediation::AdRequest AdMediation::createAdRequest() const {
    return AdRequest::Builder().TagForChildDirectedTreatment(false).Build();
}

// Builds a new ad object on each call, so the handlers have to be added each time, and before
// LoadAd so that they hear its outcome.
void AdMediation::RequestInterstitial() {
    const std::string& adUnitId = isTesting ? testInterstitial : realInterstitial;
    interstitial = std::make_shared<InterstitialAd>(adUnitId);
    interstitial->OnAdLoaded.Add<&AdMediation::HandleInterstitialLoaded>(this);
    interstitial->OnAdFailedToLoad.Add<&AdMediation::HandleInterstitialFailedToLoad>(this);
    interstitial->OnAdOpening.Add<&AdMediation::HandleInterstitialOpened>(this);
    interstitial->OnAdClosed.Add<&AdMediation::HandleInterstitialClosed>(this);
    interstitial->OnAdLeavingApplication.Add<&AdMediation::HandleInterstitialLeftApplication>(this);
    interstitial->LoadAd(createAdRequest());
}

// The video object is shared and takes its unit id with each load, so the handlers added in
// OnFirstFrame stay valid and must not be added again here. rewardBasedVideo has to be set
// already; it is not tested.
void AdMediation::RequestRewardBasedVideo() {
    const std::string& adUnitId = isTesting ? testRewardid : realRewardid;
    rewardBasedVideo->LoadAd(createAdRequest(), adUnitId);
}

// The position is a constructor argument, so moving a banner from top to bottom takes a new view.
void AdMediation::RequestBanner(AdPosition adPosition) {
    const std::string& adUnitId = isTesting ? testBanner : realBanner;
    bannerView = std::make_shared<BannerView>(adUnitId, AdSize::Banner, adPosition);
    bannerView->OnAdLoaded.Add<&AdMediation::HandleAdLoaded>(this);
    bannerView->OnAdFailedToLoad.Add<&AdMediation::HandleAdFailedToLoad>(this);
    bannerView->OnAdOpening.Add<&AdMediation::HandleAdOpened>(this);
    bannerView->OnAdClosed.Add<&AdMediation::HandleAdClosed>(this);
    bannerView->OnAdLeavingApplication.Add<&AdMediation::HandleAdLeftApplication>(this);
    bannerView->LoadAd(createAdRequest());
}

// An ad not yet created (before OnFirstFrame) and one not yet loaded are treated alike: a log line
// and nothing shown. The request is not remembered, so the caller has to ask again later.
void AdMediation::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded())
        interstitial->Show();
    else
        Engine::Log::Info("Interstitial is not ready yet.");
}

// The reward does not come from this call: it arrives later through
// HandleRewardBasedVideoRewarded.
void AdMediation::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded())
        rewardBasedVideo->Show();
    else
        Engine::Log::Info("Reward based video ad is not ready yet.");
}

void AdMediation::ShowBannerTop() {
    // Null until the first banner is made. The old view has to be destroyed before RequestBanner
    // overwrites the pointer, as afterwards this component can no longer reach it.
    if (bannerView) bannerView->Destroy();
    RequestBanner(AdPosition::Top);
}

void AdMediation::ShowBannerBotton() {
    if (bannerView) bannerView->Destroy();
    RequestBanner(AdPosition::Bottom);
}

// The pointer is not reset, so a later call here or to a ShowBanner method calls Destroy on the
// same view again.
void AdMediation::DestroyBanner() {
    if (bannerView) bannerView->Destroy();
}

// ---- Banner ----
void AdMediation::HandleAdLoaded() { Engine::Log::Info("HandleAdLoaded event received."); }
void AdMediation::HandleAdFailedToLoad(AdFailedToLoadEventArgs args) {
    Engine::Log::Info("HandleFailedToReceiveAd event received with message: " + args.Message);
}
void AdMediation::HandleAdOpened() { Engine::Log::Info("HandleAdOpened event received"); }
void AdMediation::HandleAdClosed() { Engine::Log::Info("HandleAdClosed event received"); }
void AdMediation::HandleAdLeftApplication() { Engine::Log::Info("HandleAdLeftApplication event received"); }

// ---- Interstitial ----
void AdMediation::HandleInterstitialLoaded() { Engine::Log::Info("HandleInterstitialLoaded event received."); }
void AdMediation::HandleInterstitialFailedToLoad(AdFailedToLoadEventArgs args) {
    Engine::Log::Info("HandleInterstitialFailedToLoad event received with message: " + args.Message);
}
void AdMediation::HandleInterstitialOpened() { Engine::Log::Info("HandleInterstitialOpened event received"); }
// The close event drives the next load, so that a later ShowInterstitial can find a fresh ad
// ready.
void AdMediation::HandleInterstitialClosed() {
    Engine::Log::Info("HandleInterstitialClosed event received");
    RequestInterstitial();
}
void AdMediation::HandleInterstitialLeftApplication() { Engine::Log::Info("HandleInterstitialLeftApplication event received"); }

// ---- Rewarded video ----
void AdMediation::HandleRewardBasedVideoLoaded() { Engine::Log::Info("HandleRewardBasedVideoLoaded event received."); }
void AdMediation::HandleRewardBasedVideoFailedToLoad(AdFailedToLoadEventArgs args) {
    Engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void AdMediation::HandleRewardBasedVideoOpened() { Engine::Log::Info("HandleRewardBasedVideoOpened event received"); }
void AdMediation::HandleRewardBasedVideoStarted() { Engine::Log::Info("HandleRewardBasedVideoStarted event received"); }
// Logs the reward, then passes it on without its amount or type: listeners to the game's event
// learn only that a reward was granted.
void AdMediation::HandleRewardBasedVideoRewarded(Reward args) {
    // The shortest form that reads back the same: 10 is written 10, 2.5 as
    // 2.5, and 1234567 as 1234567 (a stream's six digits would say 1.23457e+06).
    char amount[32];
    // to_chars writes no terminating zero, so the text is taken from the range that ends at
    // written.ptr: for 10 that is amount + 2.
    const auto written = std::to_chars(amount, amount + sizeof amount, args.Amount);
    Engine::Log::Info("HandleRewardBasedVideoRewarded event received for " + std::string(amount, written.ptr) + " " + args.Type);
    Engine::Log::Info("El USUARIO FUE BONIFICADO!");
    // Needs an AdsManager to have been created, since its OnCreated sets Instance.
    Systems::Ads::AdsManager::Instance()->CallWasRewarded();
}
// Loads the next video into the same shared object; the subscriptions carry over.
void AdMediation::HandleRewardBasedVideoClosed() {
    Engine::Log::Info("HandleRewardBasedVideoClosed event received");
    RequestRewardBasedVideo();
}
void AdMediation::HandleRewardBasedVideoLeftApplication() {
    Engine::Log::Info("HandleRewardBasedVideoLeftApplication event received");
}

// The strings are independent of the C++ identifiers, so renaming a member leaves its registered
// name unchanged.
NODRETH_COMPONENT(AdMediation) {
    type.Field("isTesting", &AdMediation::isTesting);
    type.Field("testRewardid", &AdMediation::testRewardid);
    type.Field("testInterstitial", &AdMediation::testInterstitial);
    type.Field("testBanner", &AdMediation::testBanner);
    type.Field("realRewardid", &AdMediation::realRewardid);
    type.Field("realInterstitial", &AdMediation::realInterstitial);
    type.Field("realBanner", &AdMediation::realBanner);
    type.Field("appId", &AdMediation::appId);
    type.Method("ShowInterstitial", &AdMediation::ShowInterstitial);
    type.Method("ShowRewardBasedVideo", &AdMediation::ShowRewardBasedVideo);
    type.Method("ShowBannerTop", &AdMediation::ShowBannerTop);
    type.Method("ShowBannerBotton", &AdMediation::ShowBannerBotton);
    type.Method("DestroyBanner", &AdMediation::DestroyBanner);
}
