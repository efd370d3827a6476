// A kind of floor (wood, stone, carpet): one asset per kind, only its identity counts.
#pragma once

#include "engine/core/Asset.h"

namespace Systems::Surface {

// Designers create these under "Create/Surface material".
class ScriptableSurfaceMaterial final : public Engine::Asset {};

} // namespace Systems::Surface
