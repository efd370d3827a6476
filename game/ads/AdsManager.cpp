/*
 * Forwards advert requests to the linked AdMediation and sends rewards back the other way, through
 * one static event. An interstitial is also shown whenever ShowAdEvery raises its timed event
 * while this component is enabled.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/Reflect.h"

#include "game/ads/AdMediation.h"
#include "game/ads/ShowAdEvery.h"

namespace Systems::Ads {

// Static, so listeners subscribe without needing a router instance.
Engine::Event<AdsManager::AdsEvents> AdsManager::OnAdsRewarded;
void AdsManager::OnCreated() { Instance.Set(*this); }

// Added on each enable because the subscription is dropped on each disable.
void AdsManager::OnEnabled() { m_subscriptions.Add<&AdsManager::ShowInterstitial>(ShowAdEvery::OnShowAdByTime, this); }

// None of these forwarders tests the link, so m_adMediation must be set before any of them runs.
void AdsManager::ShowRewardedAd() { m_adMediation->ShowRewardBasedVideo(); }
void AdsManager::ShowInterstitial() { m_adMediation->ShowInterstitial(); }
void AdsManager::ShowBannetAtTop() { m_adMediation->ShowBannerTop(); }
void AdsManager::ShowBannetAtBotton() { m_adMediation->ShowBannerBotton(); }
void AdsManager::DestroyBanner() { m_adMediation->DestroyBanner(); }

void AdsManager::CallWasRewarded() { OnAdsRewarded.Raise(); }

} // namespace Systems::Ads

NODRETH_COMPONENT(Systems::Ads::AdsManager) {
    using A = Systems::Ads::AdsManager;
    type.Field("m_adMediation", &A::m_adMediation);
    type.Method("ShowRewardedAd", &A::ShowRewardedAd);
    type.Method("ShowInterstitial", &A::ShowInterstitial);
    type.Method("ShowBannetAtTop", &A::ShowBannetAtTop);
    type.Method("ShowBannetAtBotton", &A::ShowBannetAtBotton);
    type.Method("DestroyBanner", &A::DestroyBanner);
    type.Method("CallWasRewarded", &A::CallWasRewarded);
}
