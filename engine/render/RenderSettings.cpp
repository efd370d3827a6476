/*
 * Registers the ambient light and fog fields for reflection and lists each component with its
 * world's RenderWorld while enabled.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

NODRETH_COMPONENT(Engine::RenderSettings) {
    type.Field("m_ambientLight", &Engine::RenderSettings::m_ambientLight);
    type.Field("m_fog", &Engine::RenderSettings::m_fog);
    type.Field("m_fogColor", &Engine::RenderSettings::m_fogColor);
    type.Field("m_fogDensity", &Engine::RenderSettings::m_fogDensity).Unit("per world unit").AtLeast(0);
}

namespace Engine {

void RenderSettings::OnEnabled() { GetWorld().Service<RenderWorld>().Add(*this); }

// If the front entry leaves, the next in the list takes over.
void RenderSettings::OnDisabled() { GetWorld().Service<RenderWorld>().Remove(*this); }

} // namespace Engine
