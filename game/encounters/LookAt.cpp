// Holds its object at the world's own orientation.
#include "game/encounters/LookAt.h"

#include "engine/core/Reflect.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Characters {

void LookAt::OnFrame() { GetTransform().SetRotation(Engine::Math::Identity()); }

} // namespace Characters

NODRETH_COMPONENT(Characters::LookAt) {}
