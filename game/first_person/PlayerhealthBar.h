// Shows the player's health on a HUD slider, refreshed when scene wiring asks.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "game/first_person/PlayerHealth.h"

namespace Systems::FirstPerson::Scripts {

class PlayerhealthBar final : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> m_slider; // its range is scene data (0 to the starting health)

    // Sets the bar to the player's health now.
    void UpdateHealth();

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    Engine::Ref<PlayerHealth> m_playerHealth; // the first active one, found at creation
};

} // namespace Systems::FirstPerson::Scripts
