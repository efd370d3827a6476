/*
 * Answers a footfall by casting a ray down from the current foot's audio source, reading the floor
 * kind from what it hits and playing a random clip from that foot's matching entry. One flag picks
 * the source and the entry list together, and flips only after a clip has been handed to the
 * source.
 */
#include "game/first_person/PlayerFeetSound.h"

#include "engine/core/Reflect.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/shared/ExtensionMethods.h"

namespace Systems::FirstPerson::Scripts::Sound {

void PlayerFeetSound::PlayerStep() { CheckForStepSound(); }

void PlayerFeetSound::CheckForStepSound() {
    const bool left = m_leftStepSound;
    const Engine::Ref<Engine::AudioSource>& source = left ? m_leftStep : m_rightStep;
    const auto& entries = left ? m_clipCollectionWithSurfaceMaterialsLeft : m_clipCollectionWithSurfaceMaterialsRight;

    const Engine::Ref<Surface::SurfaceMaterial> surface = RayToGround(source->GetTransform());
    if (!surface) return;
    // The search ends at the first match even if its collection gives no clip, so a later entry of
    // the same kind is not a fallback.
    for (const auto& entry : entries) {
        // Identity of the kind, not its name; two unset kinds match each other.
        if (entry->ScriptableSurfaceMaterial() != surface->ScriptableSurfaceMaterial()) continue;
        const Engine::Ref<Engine::AudioClip> clip = entry->ClipCollections()->RandomClip();
        if (!clip) return; // an empty collection: reported, and the foot stays
        ExtensionMethods::ExtensionMethods::ChangeAndPlayClip(source, clip);
        // Starting from false, the feet go right, left, right.
        m_leftStepSound = !left;
        return;
    }
}

Engine::Ref<Surface::SurfaceMaterial> PlayerFeetSound::RayToGround(const Engine::Transform& origin) const {
    Engine::RaycastHit hit;
    // Straight down in world axes, however the foot is tilted; a floor 3.5 units below counts as
    // no ground.
    if (!Engine::Physics::Raycast(origin.Position(), {0.0f, -1.0f, 0.0f}, GroundRayLength, hit)) return {};
    return hit.collider->Object().GetComponent<Surface::SurfaceMaterial>();
}

} // namespace Systems::FirstPerson::Scripts::Sound

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::Sound::PlayerFeetSound) {
    using F = Systems::FirstPerson::Scripts::Sound::PlayerFeetSound;
    type.Field("m_leftStep", &F::m_leftStep);
    type.Field("m_rightStep", &F::m_rightStep);
    type.Field("m_clipCollectionWithSurfaceMaterialsLeft", &F::m_clipCollectionWithSurfaceMaterialsLeft);
    type.Field("m_clipCollectionWithSurfaceMaterialsRight", &F::m_clipCollectionWithSurfaceMaterialsRight);
    type.Method("PlayerStep", &F::PlayerStep);
    type.State("NextStepIsLeft", &Systems::FirstPerson::Scripts::Sound::PlayerFeetSound::NextStepIsLeft);
}
