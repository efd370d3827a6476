// The project's physics settings as designers set them: placed once in a
// scene (the first one the game loads), it sets the world's settings when it
// comes to life, and they hold for the rest of the run.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class PhysicsProjectSettings : public Component {
public:
    bool m_queriesHitTriggers = true; // whether ray casts stop at trigger volumes

    void OnEnabled() override;
};

} // namespace Engine
