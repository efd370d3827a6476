/*
 * Turns one text with "|" between the names into the donors list on screen. GetAllDonors only
 * starts a fetch on the active RemoteConfigManager; the text comes back later through that class's
 * static OnDonorsLoaded event. While this component is enabled, a completed fetch refreshes the
 * list whoever started it. SetDonorsData splits and checks the text, then UpdateList shows it and
 * reports success.
 */
#include "game/ads/DonorsListManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/RemoteConfigManager.h"

namespace DataBase {

using Systems::RemoteConfig::RemoteConfigManager;

void DonorsListManager::OnEnabled() { m_subscriptions.Add<&DonorsListManager::SetDonorsData>(RemoteConfigManager::OnDonorsLoaded, this); }

void DonorsListManager::GetAllDonors() {
    Engine::Ref<RemoteConfigManager> settings = GetWorld().FindFirstActive<RemoteConfigManager>();
    if (!settings) {
        Engine::Log::Info(Describe() + ": no remote settings component is active, so the donors list is not asked for");
        return;
    }
    settings->UpdateRemoteSettins();
}

void DonorsListManager::SetDonorsData(std::string _donors) {
    std::vector<std::string> fields;
    size_t begin = 0;
    for (;;) {
        const size_t bar = _donors.find('|', begin);
        fields.push_back(_donors.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin));
        if (bar == std::string::npos) break;
        begin = bar + 1;
    }
    // At least three fields are needed: "A|B|C" passes, while "A|B" gives two and an empty text
    // gives one empty field. A refused text leaves usersList and the shown text as they were.
    if (fields.size() < 3) {
        m_onError.Invoke();
        return;
    }
    usersList = std::move(fields);
    UpdateList();
}

void DonorsListManager::UpdateList() {
    std::string text;
    for (const std::string& name : usersList) text += "\n\n" + name;
    m_donorsText->SetText(std::move(text));
    m_onGetList.Invoke();
}

} // namespace DataBase

NODRETH_COMPONENT(DataBase::DonorsListManager) {
    using D = DataBase::DonorsListManager;
    type.Field("m_donorsText", &D::m_donorsText);
    type.Field("m_onGetList", &D::m_onGetList);
    type.Field("m_onError", &D::m_onError);
    type.Method("GetAllDonors", &D::GetAllDonors);
}
