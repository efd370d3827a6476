#include "game/first_person/ScriptableSurfaceMaterial.h"

NODRETH_ASSET(Systems::Surface::ScriptableSurfaceMaterial) {}
