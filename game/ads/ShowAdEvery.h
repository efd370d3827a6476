// The timer of timed interstitials: after a short start delay it waits a
// random whole number of seconds between two bounds given in minutes, says
// an interstitial is due, and starts over. The remote settings move the bounds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflected.h"
#include "engine/core/Routine.h"
#include "engine/core/Subscriptions.h"

namespace Systems::Ads {

class ShowAdEvery final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using ShowAdsEveryEvents = void();
    static Engine::Event<ShowAdsEveryEvents> OnShowAdByTime;

    int m_minMinutes = 5;
    int m_maxMinutes = 10; // exclusive once turned into seconds

    static constexpr int kStartDelaySeconds = 5;
    // The bounds a draw falls back to when the ones it was given leave no
    // wait at all (an upper bound of zero minutes or less).
    static constexpr int kFallbackMinMinutes = 5;
    static constexpr int kFallbackMaxMinutes = 10;

    void OnEnabled() override;
    void OnFirstFrame() override;

    // One draw of the wait, in seconds, from the bounds as they are now.
    int DrawWaitSeconds() const;

private:
    Engine::Subscriptions m_subscriptions{this}; // left on disable
    void SetMinMinutes(int _minutes);
    void SetMxnMinutes(int _minutes);
    Engine::Routine ShowAdsEveryRoutine();
};

} // namespace Systems::Ads
