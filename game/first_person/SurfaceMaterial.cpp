/*
 * Registers the component with its single field, the floor kind.
 */
#include "game/first_person/SurfaceMaterial.h"

#include "engine/core/Reflect.h"

NODRETH_COMPONENT(Systems::Surface::SurfaceMaterial) {
    type.Field("m_scriptableSurfaceMaterial", &Systems::Surface::SurfaceMaterial::m_scriptableSurfaceMaterial);
}
