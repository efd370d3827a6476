// The player's health: announces every hit and the death to whoever listens.
#pragma once

#include "engine/core/Event.h"
#include "game/first_person/Health.h"

namespace Systems::FirstPerson::Scripts {

class PlayerHealth final : public Health::Health {
public:
    using PlayerEvents = void();
    // A killing hit raises OnPlayerDead first, then OnPlayerTakedDamage.
    static Engine::Event<PlayerEvents> OnPlayerDead;
    // Raised on every hit, also those that land after death and change nothing.
    static Engine::Event<PlayerEvents> OnPlayerTakedDamage;

    void TakeDamage(int32_t _amount) override;

protected:
    void Dead() override;
};

} // namespace Systems::FirstPerson::Scripts
