// The ad router: the one door the rest of the game knocks on for adverts.
// Every request goes on to the AdMediation the designer links; the router
// also owns the game's reward event, which the level flow listens to.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"

class AdMediation;

namespace Systems::Ads {

class AdsManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using AdsEvents = void();
    // Raised once for every reward a rewarded video grants.
    static Engine::Event<AdsEvents> OnAdsRewarded;

    // The last router created; nothing clears it.
    static inline Engine::ManagerInstance<AdsManager> Instance;

    void ShowRewardedAd();
    void ShowInterstitial();
    void ShowBannetAtTop();
    void ShowBannetAtBotton();
    void DestroyBanner();

    // The mediation calls it on every reward.
    void CallWasRewarded();

    void OnCreated() override;
    void OnEnabled() override;

    Engine::Ref<AdMediation> m_adMediation;

private:
    Engine::Subscriptions m_subscriptions{this}; // left on disable
};

} // namespace Systems::Ads
