/*
 * Extends the base hit and death steps with class-wide events.
 */
#include "game/first_person/PlayerHealth.h"
#include "engine/core/Reflect.h"

namespace Systems::FirstPerson::Scripts {

Engine::Event<PlayerHealth::PlayerEvents> PlayerHealth::OnPlayerDead;
Engine::Event<PlayerHealth::PlayerEvents> PlayerHealth::OnPlayerTakedDamage;

void PlayerHealth::TakeDamage(int32_t _amount) {
    // Runs first, since a killing hit reaches Dead() below from inside this call.
    Health::TakeDamage(_amount);
    OnPlayerTakedDamage.Raise();
}

void PlayerHealth::Dead() {
    // Sets the flag before the event, so listeners already see IsDead() as true.
    Health::Dead();
    OnPlayerDead.Raise();
}

} // namespace Systems::FirstPerson::Scripts

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::PlayerHealth) {
    type.Base<Systems::Health::Health>();
}
