/*
 * Copies a ray cast flag into the world's physics settings on enabling; a later change to the
 * field has no effect until it is enabled again.
 */
#include "engine/physics/PhysicsProjectSettings.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

NODRETH_COMPONENT(Engine::PhysicsProjectSettings) {
    type.Field("m_queriesHitTriggers", &Engine::PhysicsProjectSettings::m_queriesHitTriggers);
}

namespace Engine {

void PhysicsProjectSettings::OnEnabled() { GetWorld().Service<PhysicsWorld>().Settings().queriesHitTriggers = m_queriesHitTriggers; }

} // namespace Engine
