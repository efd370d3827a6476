// The player's footsteps: each footfall sounds the floor under that foot, left and right in turn.
//
// The walking animation calls PlayerStep once per footfall through its
// timeline events, so the step rate follows the walk's playback speed.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Transform.h"
#include "game/first_person/ClipCollectionWithSurfaceMaterial.h"
#include "game/first_person/SurfaceMaterial.h"

#include <vector>

namespace Systems::FirstPerson::Scripts::Sound {

class PlayerFeetSound final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // Each foot's source also marks where its ground test starts.
    Engine::Ref<Engine::AudioSource> m_leftStep;
    Engine::Ref<Engine::AudioSource> m_rightStep;
    // Per kind of floor, the first matching entry wins.
    std::vector<Engine::Ref<Surface::ClipCollectionWithSurfaceMaterial>> m_clipCollectionWithSurfaceMaterialsLeft;
    std::vector<Engine::Ref<Surface::ClipCollectionWithSurfaceMaterial>> m_clipCollectionWithSurfaceMaterialsRight;

    static constexpr float GroundRayLength = 3.0f; // world units below the foot

    // One footfall. A silent step (no floor kind, no entry for it, nothing
    // below) keeps the same foot for the next one.
    void PlayerStep();
    // True when the next step is the left foot's; the first step is the right one's.
    bool NextStepIsLeft() const { return m_leftStepSound; }

private:
    void CheckForStepSound();
    Engine::Ref<Surface::SurfaceMaterial> RayToGround(const Engine::Transform& origin) const;

    bool m_leftStepSound = false;
};

} // namespace Systems::FirstPerson::Scripts::Sound
