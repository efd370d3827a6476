// Small builders for physics tests: a world with boxes, bodies and movers.
#pragma once

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

namespace PhysicsTest {

using Engine::Vector3;

inline Engine::SceneObject& Box(Engine::World& world, const std::string& name, Vector3 position, Vector3 size,
                                bool trigger = false) {
    Engine::SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& box = o.AddComponent<Engine::BoxCollider>();
    box.m_size = size;
    box.m_isTrigger = trigger;
    box.Refresh();
    return o;
}

// A floor whose top is at y = 0.
inline Engine::SceneObject& Floor(Engine::World& world, Vector3 size = {40.0f, 1.0f, 40.0f}, Vector3 at = {0, 0, 0}) {
    return Box(world, "Floor", at + Vector3(0.0f, -0.5f, 0.0f), size);
}

// Notes every contact notification its object receives.
class ContactRecorder : public Engine::Component {
public:
    std::vector<std::string> entered, exited, collided;
    std::vector<Engine::Collision> collisions;
    void OnTriggerEntered(Engine::Collider& other) override { entered.push_back(other.Object().Name()); }
    void OnTriggerExited(Engine::Collider& other) override { exited.push_back(other.Object().Name()); }
    void OnCollisionEntered(const Engine::Collision& c) override {
        collided.push_back(c.object->Name());
        collisions.push_back(c);
    }
};

// Moves its object's mover by a constant velocity every frame, as the
// player controller's movement step does.
class MoveDriver : public Engine::Component {
public:
    Vector3 velocity{0.0f, -9.75f, 0.0f}; // units per second
    std::vector<float> heights;
    std::vector<bool> grounded;
    void OnFrame() override {
        auto mover = GetComponent<Engine::CharacterMover>();
        mover->Move(velocity * Engine::Time::DeltaTime());
        heights.push_back(GetTransform().Position().y);
        grounded.push_back(mover->IsGrounded());
    }
};

struct Player {
    Engine::SceneObject* object;
    Engine::CharacterMover* mover;
    MoveDriver* driver;
};

// A 2-unit capsule whose feet are at `feet` (its origin is the capsule's centre).
inline Player MakePlayer(Engine::World& world, Vector3 feet, const std::string& name = "Player") {
    Engine::SceneObject& o = world.CreateObject(name);
    o.SetTag("Player");
    o.GetTransform().SetPosition(feet + Vector3(0.0f, 1.0f, 0.0f));
    auto& mover = o.AddComponent<Engine::CharacterMover>();
    auto& driver = o.AddComponent<MoveDriver>();
    return {&o, &mover, &driver};
}

constexpr float kFrame = 1.0f / 30.0f;

} // namespace PhysicsTest
