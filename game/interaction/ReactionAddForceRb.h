// Pushes a rigid body with an instant impulse, at once or after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/physics/Rigidbody.h"
#include "game/interaction/IReaction.h"

namespace Systems::Interaction::Reactions {

class ReactionAddForceRb final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    // With no delay the push lands inside this call, not a frame later.
    void React() override;

private:
    void ReactWithDelay();

    Engine::Vector3 m_targetVector{0.0f}; // impulse, world axes (velocity change = impulse / mass)
    Engine::Ref<Engine::Rigidbody> m_targetRigidbody;
    float m_delay = 0.0f; // seconds
};

} // namespace Systems::Interaction::Reactions
