// The one component that talks to the ads service: it keeps an interstitial
// and the shared rewarded video loaded, makes and removes banners, and logs
// every notification the service sends about them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"
#include "engine/services/HouseAds.h"

#include <memory>
#include <string>

class AdMediation final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using AdRequest = Engine::HouseAds::AdRequest;
    using AdPosition = Engine::HouseAds::AdPosition;

    bool isTesting = true;
    // The house network's test units, one per kind of advert.
    std::string testRewardid = "house-test-rewarded";
    std::string testInterstitial = "house-test-interstitial";
    std::string testBanner = "house-test-banner";
    std::string realRewardid;
    std::string realInterstitial;
    std::string realBanner;
    std::string appId;

    std::shared_ptr<Engine::HouseAds::BannerView> bannerView;     // kept after it is destroyed
    std::shared_ptr<Engine::HouseAds::InterstitialAd> interstitial;
    std::shared_ptr<Engine::HouseAds::RewardBasedVideoAd> rewardBasedVideo;

    void ShowInterstitial();
    void ShowRewardBasedVideo();
    void ShowBannerTop();
    void ShowBannerBotton();
    void DestroyBanner();

    void OnFirstFrame() override;

private:
    Engine::Subscriptions m_videoSubscriptions; // for the component's whole life
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void RequestBanner(AdPosition adPosition);
    AdRequest createAdRequest() const;

    void HandleAdLoaded();
    void HandleAdFailedToLoad(Engine::HouseAds::AdFailedToLoadEventArgs args);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(Engine::HouseAds::AdFailedToLoadEventArgs args);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(Engine::HouseAds::AdFailedToLoadEventArgs args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(Engine::HouseAds::Reward args);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
};
