// Names the kind of floor of the collider beside it, for the footsteps.
#pragma once

#include "engine/core/Component.h"
#include "game/first_person/ScriptableSurfaceMaterial.h"

namespace Systems::Surface {

class SurfaceMaterial final : public Engine::Component {
public:
    // Unset names no kind (it then matches a footstep entry that names none either).
    Engine::Ref<::Systems::Surface::ScriptableSurfaceMaterial> m_scriptableSurfaceMaterial;

    const Engine::Ref<::Systems::Surface::ScriptableSurfaceMaterial>& ScriptableSurfaceMaterial() const {
        return m_scriptableSurfaceMaterial;
    }
};

} // namespace Systems::Surface
