// The main menu backdrop's failing bulb: it holds its glow for a while, then
// stutters through a few quick dips, and sometimes goes out for a moment.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/render/Light.h"

class FlickeringLight final : public Engine::Component {
    NODRETH_REFLECTED
public:
    Engine::Ref<Engine::Light> m_light;
    float m_steadyIntensity = 1.0f;
    float m_minSteadyTime = 0.8f; // seconds the bulb holds before a stutter
    float m_maxSteadyTime = 3.5f;
    int32_t m_outChancePercent = 20; // of a stutter ending in a short black-out

    void OnEnabled() override;

private:
    Engine::Routine Flicker();
};
