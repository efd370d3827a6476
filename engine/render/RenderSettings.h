// A scene's darkness: the ambient light every lit surface gets and the fog
// that swallows what is far. The first enabled one in the world counts; with
// none the defaults below hold.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class RenderSettings : public Component {
public:
    Color m_ambientLight{0.012f, 0.012f, 0.016f, 1.0f}; // linear; low, so that a lamp matters
    bool m_fog = true;
    Color m_fogColor{0.004f, 0.004f, 0.005f, 1.0f};
    float m_fogDensity = 0.09f; // per unit, exponential squared: half gone at about 9 units

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace Engine
