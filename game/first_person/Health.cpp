/*
 * Keeps a hit point count that starts from the authored value and latches death once, after which
 * damage is ignored.
 */
#include "game/first_person/Health.h"

#include "engine/core/Reflect.h"

namespace Systems::Health {

void Health::OnCreated() { m_currentHealth = m_startingHealth; }

void Health::TakeDamage(int32_t _amount) {
    if (m_isDead) return;
    // Wrapping instead of overflowing keeps an absurd hit from being undefined.
    m_currentHealth = static_cast<int32_t>(static_cast<uint32_t>(m_currentHealth) - static_cast<uint32_t>(_amount));
    if (m_currentHealth <= 0) Dead();
}

// An override must call this one: m_isDead is private, and while it stays false further hits would
// reach Dead again.
void Health::Dead() { m_isDead = true; }

} // namespace Systems::Health

NODRETH_COMPONENT(Systems::Health::Health) {
    type.Field("m_startingHealth", &Systems::Health::Health::m_startingHealth).Unit("hit points").AnyValue();
    type.Method("TakeDamage", &Systems::Health::Health::TakeDamage);
    type.State("m_currentHealth", &Systems::Health::Health::m_currentHealth);
    type.State("m_isDead", &Systems::Health::Health::m_isDead);
}
