/*
 * Runs an endless routine that holds a light steady for a random time, dips it in a quick burst
 * and sometimes puts it out briefly. Every level is a share of m_steadyIntensity, so that field
 * scales the whole effect.
 */
#include "game/game_flow/FlickeringLight.h"

#include "engine/core/Reflect.h"

#include "engine/core/Random.h"

// Stopping first keeps a second enable from leaving two routines writing to the same light.
void FlickeringLight::OnEnabled() {
    StopAllRoutines();
    StartRoutine(Flicker());
}

Engine::Routine FlickeringLight::Flicker() {
    for (;;) {
        m_light->SetIntensity(m_steadyIntensity);
        co_await Engine::WaitSeconds(Engine::Random::Range(m_minSteadyTime, m_maxSteadyTime));
        const int dips = Engine::Random::Range(2, 6);
        for (int i = 0; i < dips; ++i) {
            // With a steady intensity of 2, the dip lands between 0.1 and 1.2 and the recovery
            // between 1.4 and 2.
            m_light->SetIntensity(m_steadyIntensity * Engine::Random::Range(0.05f, 0.6f));
            co_await Engine::WaitSeconds(Engine::Random::Range(0.03f, 0.09f));
            m_light->SetIntensity(m_steadyIntensity * Engine::Random::Range(0.7f, 1.0f));
            co_await Engine::WaitSeconds(Engine::Random::Range(0.02f, 0.12f));
        }
        // At 0 percent this never passes, as draws start at 0. The loop's first line relights the
        // lamp.
        if (Engine::Random::Range(0, 100) < m_outChancePercent) {
            m_light->SetIntensity(0.0f);
            co_await Engine::WaitSeconds(Engine::Random::Range(0.2f, 0.7f));
        }
    }
}

NODRETH_COMPONENT(FlickeringLight) {
    type.Field("m_light", &FlickeringLight::m_light);
    type.Field("m_steadyIntensity", &FlickeringLight::m_steadyIntensity).AtLeast(0);
    type.Field("m_minSteadyTime", &FlickeringLight::m_minSteadyTime).Seconds().AtLeast(0);
    type.Field("m_maxSteadyTime", &FlickeringLight::m_maxSteadyTime).Seconds().AtLeast(0);
    type.Field("m_outChancePercent", &FlickeringLight::m_outChancePercent).Unit("percent").Between(0, 100);
}
