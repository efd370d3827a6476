/*
 * Keeps six interstitials requested and, on a timer, shows the first loaded one in a fixed order.
 * The timer starts only when a remote-settings fetch completes, which also sets its period. Each
 * show attempt books a reload of all six, and m_reloadDueAt records when that is due so that a new
 * schedule can keep it.
 */
#include "game/ads/CallAd.h"

#include "engine/core/Reflect.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <utility>

using Engine::HouseAds::InterstitialAd;

// Subscribes before fetching so that the completion is not missed. The first load does not wait
// for the settings.
void CallAd::OnFirstFrame() {
    m_fetchCompleted.Add<&CallAd::ApplyRemoteSettins>(Engine::RemoteSettings::FetchCompleted, this);
    Engine::RemoteSettings::Get().FetchConfigs(userAttributes{}, appAttributes{});
    LoadAllInterstitials();
}

void CallAd::ApplyRemoteSettins(Engine::ConfigResponse _configResponse) {
    if (_configResponse.requestOrigin == Engine::ConfigOrigin::Default)
        secondsEveryAd = 120;
    else
        secondsEveryAd = Engine::RemoteSettings::Get().AppConfig().GetInt("AdsRate", 0);

    // Every completed fetch of anyone's lands here. Adding a schedule for
    // each would stack one more show attempt per period with every fetch,
    // so the new period replaces the old schedule; a reload already asked
    // for keeps its time. Completions come before the frame's deferred
    // calls, so a reload due this very frame has not run yet: it runs now.
    CancelCalls();
    // A negative value means no reload is pending. CancelCalls dropped the pending one, so it is
    // booked again for the time left: due at 50 with the clock at 47 gives 3 seconds, and with the
    // clock at 50.1 the negative rest becomes 0.
    if (m_reloadDueAt >= 0.0) {
        const double left = m_reloadDueAt - Engine::Time::TimeSinceStart();
        CallLater<&CallAd::LoadAllInterstitials>(static_cast<float>(std::max(0.0, left)));
    }
    const float period = static_cast<float>(secondsEveryAd);
    // The first show also waits a whole period, so a completed fetch never shows an ad at once.
    CallRepeating<&CallAd::ShowInterstitial>(period, period);
}

Engine::HouseAds::AdRequest CallAd::createAdRequest() const {
    return Engine::HouseAds::AdRequest::Builder().TagForChildDirectedTreatment(false).Build();
}

// Returns before the outcome of the load is known; no handlers are attached, and ShowInterstitial
// asks IsLoaded instead.
CallAd::Interstitial CallAd::Request(const std::string& adUnit) {
    auto ad = std::make_shared<InterstitialAd>(adUnit);
    ad->LoadAd(createAdRequest());
    return ad;
}

void CallAd::RequestInterstitial6() { interstitial6 = Request(_interstitial6); }
void CallAd::RequestInterstitial4() { interstitial4 = Request(_interstitial4); }
void CallAd::RequestInterstitial3() { interstitial3 = Request(_interstitial3); }
void CallAd::RequestInterstitial2() { interstitial2 = Request(_interstitial2); }
void CallAd::RequestInterstitial1() { interstitial1 = Request(_interstitial1); }
void CallAd::RequestInterstitialAny() { interstitialAny = Request(_interstitialAny); }

void CallAd::LoadAllInterstitials() {
    // Marks the reload as done, or a later fetch would book it again.
    m_reloadDueAt = -1.0;
    RequestInterstitial6();
    RequestInterstitial4();
    RequestInterstitial3();
    RequestInterstitial2();
    RequestInterstitial1();
    RequestInterstitialAny();
}

// Tries the ads from 6 down to Any and stops at the first loaded one: if 6 is not ready but 4 is,
// the label reads 4 and the others are left alone.
void CallAd::ShowInterstitial() {
    const std::pair<const Interstitial*, const char*> tiers[] = {
        {&interstitial6, "6"}, {&interstitial4, "4"}, {&interstitial3, "3"},
        {&interstitial2, "2"}, {&interstitial1, "1"}, {&interstitialAny, "Any"},
    };
    bool shown = false;
    for (const auto& [ad, label] : tiers) {
        if (*ad && (*ad)->IsLoaded()) {
            text->SetText(label);
            (*ad)->Show();
            shown = true;
            break;
        }
    }
    if (!shown) text->SetText("No ads");
    // Booked whether or not an ad was shown, so a round with none ready also leads to new
    // requests. The due time must match the delay passed to CallLater.
    m_reloadDueAt = Engine::Time::TimeSinceStart() + kReloadDelay;
    CallLater<&CallAd::LoadAllInterstitials>(kReloadDelay);
}

NODRETH_COMPONENT(CallAd) {
    type.Field("_interstitial6", &CallAd::_interstitial6);
    type.Field("_interstitial4", &CallAd::_interstitial4);
    type.Field("_interstitial3", &CallAd::_interstitial3);
    type.Field("_interstitial2", &CallAd::_interstitial2);
    type.Field("_interstitial1", &CallAd::_interstitial1);
    type.Field("_interstitialAny", &CallAd::_interstitialAny);
    // ApplyRemoteSettins overwrites this value before it schedules anything with it.
    type.Field("secondsEveryAd", &CallAd::secondsEveryAd).Seconds().AnyValue();
    type.Field("text", &CallAd::text);
    type.Method("ShowInterstitial", &CallAd::ShowInterstitial);
    type.Method("LoadAllInterstitials", &CallAd::LoadAllInterstitials);
}
