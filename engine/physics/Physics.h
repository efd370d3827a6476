// What gameplay asks of physics: layers, ray casts and contact records.
// Bullet stays behind PhysicsWorld; nothing here includes it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class Collider;
class SceneObject;

// Collision layers 0..31: an object's layer picks which ray casts see it.
namespace Layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;
constexpr int Count = 32;

// "Default", "Ignore Raycast"...; empty for a layer nobody named.
const std::string& Name(int layer);
// The layer of that name, or -1.
int FromName(std::string_view name);
// Names a user layer (8..31) for the project; built-in layers keep theirs.
void SetName(int layer, std::string name);
constexpr uint32_t Mask(int layer) { return 1u << layer; }
} // namespace Layers

constexpr uint32_t AllLayers = 0xFFFFFFFFu;
// Every layer but "Ignore Raycast".
constexpr uint32_t DefaultRaycastLayers = AllLayers & ~Layers::Mask(Layers::IgnoreRaycast);

struct RaycastHit {
    Ref<Collider> collider;
    Ref<SceneObject> object;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f; // world units from the ray's origin
};

// One contact between bodies, as seen from the component receiving it.
struct Collision {
    Ref<Collider> collider; // the other collider
    Ref<SceneObject> object; // its object
    Vector3 point{0.0f};     // world position of the deepest contact point
    Vector3 normal{0.0f};    // points from the other collider towards the receiver
    Vector3 relativeVelocity{0.0f}; // receiver's velocity minus the other's, units per second
    Collider& Other() const { return *collider; }
};

// Project-wide physics settings, one set per world.
struct PhysicsSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f}; // units per second squared
    bool queriesHitTriggers = true;      // whether ray casts stop at trigger volumes
};

namespace Physics {
// Casts a ray in the running world. `direction` need not be unit length;
// the nearest hit within `maxDistance` goes into `hit`. Disabled colliders,
// inactive objects and colliders the ray starts inside are never hit.
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask = DefaultRaycastLayers);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e30f, uint32_t layerMask = DefaultRaycastLayers);
// The running world's settings.
PhysicsSettings& Settings();
} // namespace Physics

} // namespace Engine
