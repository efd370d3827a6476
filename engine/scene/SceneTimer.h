// Raises its event a set time after it is enabled: the engine's own way for
// designers to chain timed show/hide steps in scene wiring.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace Engine {

class SceneTimer final : public Component {
public:
    float m_delay = 1.0f;      // seconds of scaled time from being enabled
    bool m_repeat = false;     // raise again every m_delay seconds while enabled
    SceneEvent m_onElapsed;

    // Starts counting again from now.
    void Restart();
    void OnEnabled() override;

private:
    Routine Count();
};

} // namespace Engine
