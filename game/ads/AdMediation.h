// The one component that talks to the ads service: it keeps an interstitial
// and the shared rewarded video loaded, makes and removes banners, and logs
// every notification the service sends about them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <string>

class AdMediation final : public Engine::Component {
    NODRETH_REFLECTED
public:
    bool isTesting = true;
    std::string testRewardid;
    std::string testInterstitial;
    std::string testBanner;
    std::string realRewardid;
    std::string realInterstitial;
    std::string realBanner;
    std::string appId;

    AdMediation();

    void ShowInterstitial();
    void ShowRewardBasedVideo();
    void ShowBannerTop();
    void ShowBannerBotton();
    void DestroyBanner();
};
