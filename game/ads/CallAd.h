// Tiered interstitials, on their own: six interstitials kept loaded, one per
// ad unit, ranked 6, 4, 3, 2, 1, Any. At the remote "AdsRate" period the best
// loaded one is shown and its tier label written on screen; ten seconds
// later all six are asked for again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"
#include "engine/services/HouseAds.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

class CallAd final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using Interstitial = std::shared_ptr<Engine::HouseAds::InterstitialAd>;

    std::string _interstitial6;
    std::string _interstitial4;
    std::string _interstitial3;
    std::string _interstitial2;
    std::string _interstitial1;
    std::string _interstitialAny;
    Interstitial interstitial6, interstitial4, interstitial3, interstitial2, interstitial1, interstitialAny;
    int secondsEveryAd = 120;
    Engine::Ref<Engine::Text> text;

    struct userAttributes {};
    struct appAttributes {};

    static constexpr float kReloadDelay = 10.0f;

    void ShowInterstitial();

    void OnFirstFrame() override;

private:
    void LoadAllInterstitials();
    void RequestInterstitial6();
    void RequestInterstitial4();
    void RequestInterstitial3();
    void RequestInterstitial2();
    void RequestInterstitial1();
    void RequestInterstitialAny();
    Interstitial Request(const std::string& adUnit);
    void ApplyRemoteSettins(Engine::ConfigResponse _configResponse);
    Engine::HouseAds::AdRequest createAdRequest() const;

    Engine::Subscriptions m_fetchCompleted; // for the component's whole life
    double m_reloadDueAt = -1.0; // game time of the pending reload, or none
};
