// Loads another scene, by name, after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"

#include <string>

namespace Systems::Interaction::Reactions {

class ReactionScene final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void ReactWithDelay();

    std::string m_sceneToLoad; // a scene name from assets/scenes/
    float m_dealy = 0.0f;      // seconds
};

} // namespace Systems::Interaction::Reactions
