// Fills a UI text with the game's donors, one text of the remote settings
// with the names separated by "|".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Subscriptions.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace DataBase {

class DonorsListManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    Engine::Ref<Engine::Text> m_donorsText;
    Engine::SceneEvent m_onGetList;
    Engine::SceneEvent m_onError;
    std::vector<std::string> usersList; // the names shown, in delivered order

    // Asks the remote settings for a fresh copy; the list comes with it.
    void GetAllDonors();

    void OnEnabled() override;

private:
    Engine::Subscriptions m_subscriptions{this}; // left on disable
    void SetDonorsData(std::string _donors);
    void UpdateList();
};

} // namespace DataBase
