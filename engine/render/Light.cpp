/*
 * Describes the light to reflection by name, with limits on its numeric fields, and enters it in
 * or takes it out of the world's RenderWorld as it is enabled or disabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

// The bool exists so that the call runs during static initialization; the numbers must match
// LightType's order.
[[maybe_unused]] static const bool kLightTypesRegistered =
    Engine::RegisterEnum<Engine::LightType>("LightType", {{"Point", 0}, {"Spot", 1}});

NODRETH_COMPONENT(Engine::Light) {
    type.Field("m_type", &Engine::Light::m_type);
    type.Field("m_color", &Engine::Light::m_color);
    type.Field("m_intensity", &Engine::Light::m_intensity).AtLeast(0);
    type.Field("m_range", &Engine::Light::m_range).WorldUnits().AtLeast(0);
    type.Field("m_spotAngle", &Engine::Light::m_spotAngle).Degrees().Between(1, 179);
    type.Field("m_shadows", &Engine::Light::m_shadows);
    type.Method("SetShadows", &Engine::Light::SetShadows);
    type.Method("SetIntensity", &Engine::Light::SetIntensity);
    type.Method("TurnOn", &Engine::Light::TurnOn);
    type.Method("TurnOff", &Engine::Light::TurnOff);
}

namespace Engine {

void Light::OnEnabled() { GetWorld().Service<RenderWorld>().Add(*this); }

// Undoes the Add made in OnEnabled.
void Light::OnDisabled() { GetWorld().Service<RenderWorld>().Remove(*this); }

} // namespace Engine
