/*
 * Registers the floor kind as an asset without any fields.
 */
#include "game/first_person/ScriptableSurfaceMaterial.h"

#include "engine/core/Reflect.h"

NODRETH_ASSET(Systems::Surface::ScriptableSurfaceMaterial) {}
