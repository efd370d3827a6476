#include "game/ads/ShowAdEvery.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/RemoteConfigManager.h"

namespace Systems::Ads {

Engine::Event<ShowAdEvery::ShowAdsEveryEvents> ShowAdEvery::OnShowAdByTime;

void ShowAdEvery::OnEnabled() {
    m_subscriptions.Add<&ShowAdEvery::SetMinMinutes>(RemoteConfig::RemoteConfigManager::OnLoadMinMinutes, this);
    m_subscriptions.Add<&ShowAdEvery::SetMxnMinutes>(RemoteConfig::RemoteConfigManager::OnLoadMaxMinutes, this);
}

void ShowAdEvery::OnFirstFrame() { StartRoutine(ShowAdsEveryRoutine()); }

void ShowAdEvery::SetMinMinutes(int _minutes) { m_minMinutes = _minutes; }
void ShowAdEvery::SetMxnMinutes(int _minutes) { m_maxMinutes = _minutes; }

int ShowAdEvery::DrawWaitSeconds() const {
    int low = m_minMinutes;
    int high = m_maxMinutes;
    // A record without the two keys brings 0 and 0: taken as they are, the
    // wait would be nothing and an interstitial would be asked for on every
    // frame. Such bounds say nothing usable, so this draw keeps to ours.
    if (high <= 0) {
        Engine::Log::Info("Timed ads: bounds of " + std::to_string(low) + " and " + std::to_string(high) +
                          " minutes leave no wait; drawing between " + std::to_string(kFallbackMinMinutes) + " and " +
                          std::to_string(kFallbackMaxMinutes) + " minutes instead");
        low = kFallbackMinMinutes;
        high = kFallbackMaxMinutes;
    }
    // A lower bound above the upper one gives the lower bound (the draw's rule).
    const long long first = static_cast<long long>(low) * 60;
    const long long last = static_cast<long long>(high) * 60;
    auto clampInt = [](long long v) { return static_cast<int32_t>(std::clamp<long long>(v, 0, INT32_MAX)); };
    return Engine::Random::Range(clampInt(first), clampInt(last));
}

Engine::Routine ShowAdEvery::ShowAdsEveryRoutine() {
    co_await Engine::WaitSeconds(static_cast<float>(kStartDelaySeconds));
    for (;;) {
        const int seconds = DrawWaitSeconds();
        co_await Engine::WaitSeconds(static_cast<float>(seconds));
        OnShowAdByTime.Raise();
    }
}

} // namespace Systems::Ads

NODRETH_COMPONENT(Systems::Ads::ShowAdEvery) {
    using S = Systems::Ads::ShowAdEvery;
    type.Field("m_minMinutes", &S::m_minMinutes).Unit("minutes").AnyValue();
    type.Field("m_maxMinutes", &S::m_maxMinutes).Unit("minutes").AnyValue();
    type.Method("SetMinMinutes", &S::SetMinMinutes);
    type.Method("SetMxnMinutes", &S::SetMxnMinutes);
}
