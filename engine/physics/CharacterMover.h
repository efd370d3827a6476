// The player's (or any walker's) body: an upright capsule moved by Move(),
// which collides, slides along walls, stands on floors, climbs steps up to
// the step offset and refuses slopes over the slope limit. It is not
// simulated: nothing moves it but Move().
#pragma once

#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace Engine {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

struct MoverHit {
    Ref<Collider> collider;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    Vector3 moveDirection{0.0f};
};

class CharacterMover : public Collider {
public:
    float m_height = 2.0f;       // capsule end to end, world units
    float m_radius = 0.5f;       // world units
    float m_stepOffset = 0.3f;   // highest step climbed without jumping, world units
    float m_slopeLimit = 45.0f;  // degrees; steeper ground is a wall
    float m_skinWidth = 0.08f;   // gap kept from surfaces, world units
    float m_minMoveDistance = 0.001f; // shorter moves are ignored, world units

    // Moves by `motion` (world units) this frame and reports where it touched.
    CollisionFlags Move(Vector3 motion);
    bool IsGrounded() const { return m_grounded; }
    CollisionFlags LastFlags() const { return m_flags; }
    // What the last Move ran into, in order.
    const std::vector<MoverHit>& LastHits() const { return m_hits; }
    // Units per second of the last Move.
    Vector3 Velocity() const { return m_velocity; }
    Vector3 GroundNormal() const { return m_groundNormal; }

    std::unique_ptr<btCollisionShape> CreateShape() const override;

    // Engine-internal: contacts of the moves since the last physics step.
    std::vector<MoverHit> m_contactsSinceStep;
    bool m_movedSinceStep = false;

private:
    bool m_grounded = false;
    CollisionFlags m_flags = CollisionFlags::None;
    std::vector<MoverHit> m_hits;
    std::vector<MoverHit> m_spareHits; // the solver's buffer between moves
    Vector3 m_velocity{0.0f};
    Vector3 m_groundNormal{0.0f, 1.0f, 0.0f};
    Vector3 m_lastEnd{1e30f};  // where the last move left the capsule
    uint64_t m_lastEpoch = 0;  // the physics world's pose epoch then
};

} // namespace Engine
