// Whole-number hit points for anything that can be hurt and die.
//
// Hit points may fall below 0 and have no upper bound; the first hit that
// leaves 0 or fewer marks death, and nothing revives.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"

#include <cstdint>

namespace Systems::Health {

class Health : public Engine::Component {
    NODRETH_REFLECTED
public:
    int32_t m_startingHealth = 100; // hit points at creation

    // Hit points now, as a float (what a bar shows).
    float CurrentHealth() const { return static_cast<float>(m_currentHealth); }
    bool IsDead() const { return m_isDead; }

    // Subtracts `_amount` (a negative amount heals, without limit); ignored once dead.
    virtual void TakeDamage(int32_t _amount);

    void OnCreated() override;

protected:
    Health() = default; // abstract: only its kinds (the player's) are placed in scenes
    virtual void Dead();

private:
    int32_t m_currentHealth = 0; // set at creation
    bool m_isDead = false;       // set once, never cleared
};

} // namespace Systems::Health
