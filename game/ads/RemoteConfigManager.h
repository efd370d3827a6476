// Fetches the game's remote settings and hands three of them on: the bounds
// of the timed-interstitial wait and the donors list.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"
#include "engine/services/RemoteSettings.h"

#include <string>

namespace Systems::RemoteConfig {

class RemoteConfigManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using OnLoadDonors = void(std::string _donors);
    using OnLoadMinutes = void(int _minutes);
    static Engine::Event<OnLoadDonors> OnDonorsLoaded;
    static Engine::Event<OnLoadMinutes> OnLoadMinMinutes;
    static Engine::Event<OnLoadMinutes> OnLoadMaxMinutes;

    // The game sends no attributes of its own with a fetch.
    struct m_userAttributes {};
    struct m_appAttributes {};

    int m_minAdTimeMinutes = 5;
    int m_maxAdTimeMinutes = 6;
    std::string m_donors;

    // Starts a new fetch; the settings arrive with its completion.
    void UpdateRemoteSettins();

    void OnFirstFrame() override;

private:
    void StartFetch();
    void ApplyRemoteSettings(Engine::ConfigResponse _configResponse);

    Engine::Subscriptions m_fetchCompleted; // for the component's whole life
};

} // namespace Systems::RemoteConfig
