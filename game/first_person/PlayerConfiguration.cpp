// The player's walking and running speeds, authored as a data asset.
#include "game/first_person/PlayerConfiguration.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::FirstPerson::Scripts::PlayerConfiguration) {
    using Systems::FirstPerson::Scripts::PlayerConfiguration;
    type.Field("m_playerMovementVector", &PlayerConfiguration::m_playerMovementVector);
    type.Field("m_playerRotationVector", &PlayerConfiguration::m_playerRotationVector);
    type.Field("m_walkSpeed", &PlayerConfiguration::m_walkSpeed).Unit("world units per second").Between(0, 20);
    type.Field("m_runSpeed", &PlayerConfiguration::m_runSpeed).Unit("world units per second").Between(0, 20);
    type.Field("m_stepDistance", &PlayerConfiguration::m_stepDistance).WorldUnits().AtLeast(0);
    // Factors of the animator's speed, which drives footsteps and root motion.
}
