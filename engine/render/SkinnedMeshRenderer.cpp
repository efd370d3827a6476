#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Reflect.h"

NODRETH_COMPONENT(Engine::SkinnedMeshRenderer) { type.Base<Engine::Renderer>(); }
