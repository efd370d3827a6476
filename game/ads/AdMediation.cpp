#include "game/ads/AdMediation.h"

#include "engine/core/Log.h"

AdMediation::AdMediation() {}

void AdMediation::ShowInterstitial() { Engine::Log::Info("Interstitial is not ready yet."); }
void AdMediation::ShowRewardBasedVideo() { Engine::Log::Info("Reward based video ad is not ready yet."); }
void AdMediation::ShowBannerTop() {}
void AdMediation::ShowBannerBotton() {}
void AdMediation::DestroyBanner() {}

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
