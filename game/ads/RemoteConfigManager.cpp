/*
 * Starts fetches of the remote settings, keeps the values they bring and broadcasts them through
 * static events. The first frame and UpdateRemoteSettins both lead to StartFetch, which returns
 * nothing to its caller. ApplyRemoteSettings runs on the class-wide completion, reads the shared
 * config and raises the events. Nothing is replayed here, so a listener must be subscribed before
 * the completion to get its values.
 */
#include "game/ads/RemoteConfigManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"

namespace Systems::RemoteConfig {

Engine::Event<RemoteConfigManager::OnLoadDonors> RemoteConfigManager::OnDonorsLoaded;
Engine::Event<RemoteConfigManager::OnLoadMinutes> RemoteConfigManager::OnLoadMinMinutes;
Engine::Event<RemoteConfigManager::OnLoadMinutes> RemoteConfigManager::OnLoadMaxMinutes;

void RemoteConfigManager::OnFirstFrame() { StartFetch(); }

void RemoteConfigManager::UpdateRemoteSettins() { StartFetch(); }

void RemoteConfigManager::StartFetch() {
    // One subscription for the component's whole life: the completion is
    // class-wide, so subscribing again with every fetch would apply each
    // later completion once more per fetch ever asked for.
    if (m_fetchCompleted.Count() == 0)
        m_fetchCompleted.Add<&RemoteConfigManager::ApplyRemoteSettings>(Engine::RemoteSettings::FetchCompleted, this);
    Engine::RemoteSettings::Get().FetchConfigs(m_userAttributes{}, m_appAttributes{});
}

void RemoteConfigManager::ApplyRemoteSettings(Engine::ConfigResponse _configResponse) {
    const Engine::RuntimeConfig& config = Engine::RemoteSettings::Get().AppConfig();
    switch (_configResponse.requestOrigin) {
    case Engine::ConfigOrigin::Remote:
        Engine::Log::Info("New settings loaded this session; update values accordingly.");
        [[fallthrough]];
    case Engine::ConfigOrigin::Cached:
        // Remote falls through to here to share the reads below; this test keeps the cached
        // message out of the remote case.
        if (_configResponse.requestOrigin == Engine::ConfigOrigin::Cached) Engine::Log::Info("Cached Settings");
        // Without the keys the bounds become 0, not the 5 and 6 the members start with.
        // ShowAdEvery then draws from its own fallback range.
        m_minAdTimeMinutes = config.GetInt("ads-minTimeMinutes", 0);
        m_maxAdTimeMinutes = config.GetInt("ads-maxTimeMinutes", 0);
        m_donors = config.GetString("donors", "");
        break;
    case Engine::ConfigOrigin::Default:
        Engine::Log::Info("Default settings");
        m_minAdTimeMinutes = 5;
        m_maxAdTimeMinutes = 6;
        m_donors.clear();
        break;
    }
    // Raised after all three members are set, so a listener that reads the component sees values
    // of the same fetch. An empty donors text goes out too, and DonorsListManager answers it with
    // its error event.
    OnDonorsLoaded.Raise(m_donors);
    OnLoadMinMinutes.Raise(m_minAdTimeMinutes);
    OnLoadMaxMinutes.Raise(m_maxAdTimeMinutes);
}

} // namespace Systems::RemoteConfig

NODRETH_COMPONENT(Systems::RemoteConfig::RemoteConfigManager) {
    using R = Systems::RemoteConfig::RemoteConfigManager;
    type.Field("m_minAdTimeMinutes", &R::m_minAdTimeMinutes).Unit("minutes").AnyValue();
    type.Field("m_maxAdTimeMinutes", &R::m_maxAdTimeMinutes).Unit("minutes").AnyValue();
    type.Field("m_donors", &R::m_donors);
    type.Method("UpdateRemoteSettins", &R::UpdateRemoteSettins);
}
