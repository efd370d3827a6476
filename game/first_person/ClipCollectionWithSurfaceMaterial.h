// Pairs a kind of floor with the footstep sounds that play on it.
#pragma once

#include "engine/core/Asset.h"
#include "game/first_person/ScriptableSurfaceMaterial.h"
#include "game/shared/ClipCollection.h"

namespace Systems::Surface {

// Designers create these under "Create/SurfaceWithClips".
class ClipCollectionWithSurfaceMaterial final : public Engine::Asset {
public:
    Engine::Ref<::Systems::Surface::ScriptableSurfaceMaterial> m_scriptableSurfaceMaterial;
    Engine::Ref<SoundSystem::ClipCollection> m_ClipCollections;

    const Engine::Ref<::Systems::Surface::ScriptableSurfaceMaterial>& ScriptableSurfaceMaterial() const {
        return m_scriptableSurfaceMaterial;
    }
    const Engine::Ref<SoundSystem::ClipCollection>& ClipCollections() const { return m_ClipCollections; }
};

} // namespace Systems::Surface
