/*
 * Exposes the asset's two references to the engine by name, so authored data can fill them;
 * neither is marked required.
 */
#include "game/first_person/ClipCollectionWithSurfaceMaterial.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::Surface::ClipCollectionWithSurfaceMaterial) {
    using C = Systems::Surface::ClipCollectionWithSurfaceMaterial;
    type.Field("m_scriptableSurfaceMaterial", &C::m_scriptableSurfaceMaterial);
    type.Field("m_ClipCollections", &C::m_ClipCollections);
}
