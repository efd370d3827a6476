// A point or spot light (a bulb, the player's lamp). Its light falls off with
// distance and is gone at m_range; a spot lights a cone along the object's
// forward axis. Switching the component off switches the light off.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

enum class LightType { Point, Spot };

class Light : public Component {
public:
    LightType m_type = LightType::Point;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;  // 0.. (1 lights a white surface fully at the light)
    float m_range = 10.0f;     // units; no light beyond it
    float m_spotAngle = 40.0f; // degrees, the full width of a spot's cone, 1..179
    // Casts shadows: each frame the nearest shadowing spot light to the eye
    // (the player's lamp) and the nearest shadowing point light (a bulb,
    // shadowed in the wide cone below it) get a shadow map.
    bool m_shadows = true;

    void SetIntensity(float intensity) { m_intensity = intensity; }
    void SetShadows(bool shadows) { m_shadows = shadows; }
    void TurnOn() { SetEnabled(true); }
    void TurnOff() { SetEnabled(false); }

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace Engine
