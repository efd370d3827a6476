/*
 * Registers MeshRenderer for reflection with Renderer as its base, adding no fields.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflect.h"

NODRETH_COMPONENT(Engine::MeshRenderer) { type.Base<Engine::Renderer>(); }
