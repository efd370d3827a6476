#include "game/ads/RemoteConfigManager.h"

namespace Systems::RemoteConfig {

Engine::Event<RemoteConfigManager::OnLoadDonors> RemoteConfigManager::OnDonorsLoaded;
Engine::Event<RemoteConfigManager::OnLoadMinutes> RemoteConfigManager::OnLoadMinMinutes;
Engine::Event<RemoteConfigManager::OnLoadMinutes> RemoteConfigManager::OnLoadMaxMinutes;

void RemoteConfigManager::UpdateRemoteSettins() {}

} // namespace Systems::RemoteConfig

NODRETH_COMPONENT(Systems::RemoteConfig::RemoteConfigManager) {
    using R = Systems::RemoteConfig::RemoteConfigManager;
    type.Field("m_minAdTimeMinutes", &R::m_minAdTimeMinutes);
    type.Field("m_maxAdTimeMinutes", &R::m_maxAdTimeMinutes);
    type.Field("m_donors", &R::m_donors);
    type.Method("UpdateRemoteSettins", &R::UpdateRemoteSettins);
}
