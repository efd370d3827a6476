// The player's walking and running speeds, authored as a data asset.
#include "game/first_person/PlayerConfiguration.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::FirstPerson::Scripts::PlayerConfiguration) {
    using Systems::FirstPerson::Scripts::PlayerConfiguration;
    type.Field("m_playerMovementVector", &PlayerConfiguration::m_playerMovementVector);
    type.Field("m_playerRotationVector", &PlayerConfiguration::m_playerRotationVector);
    type.Field("m_walkSpeed", &PlayerConfiguration::m_walkSpeed);
    type.Field("m_runSpeed", &PlayerConfiguration::m_runSpeed);
    type.Field("m_stepDistance", &PlayerConfiguration::m_stepDistance);
    // Factors of the animator's speed, which drives footsteps and root motion.
    type.Range("m_walkSpeed", 0, 20);
    type.Range("m_runSpeed", 0, 20);
}
