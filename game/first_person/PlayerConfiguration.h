// The player's walking and running speeds, authored as a data asset.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflected.h"
#include "engine/math/Math.h"

namespace Systems::FirstPerson::Scripts {

class PlayerConfiguration : public Engine::Asset {
    NODRETH_REFLECTED
public:
    float m_walkSpeed = 1.0f;    // speed factor while walking; 1 covers 1.95 units/s
    float m_runSpeed = 1.0f;     // speed factor while running
    float m_stepDistance = 1.0f; // carried for designers; nothing reads it

    // Carried for designers; nothing reads them.
    Engine::Vector3 PlayerMovementVector() const { return m_playerMovementVector; }
    Engine::Vector3 PlayerCameraRotationVector() const { return m_playerRotationVector; }

private:
    Engine::Vector3 m_playerMovementVector{0.0f};
    Engine::Vector3 m_playerRotationVector{0.0f};
};

} // namespace Systems::FirstPerson::Scripts
