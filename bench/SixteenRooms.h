// A generated 16-room level (4 x 4 rooms of 8 m with doorways, mesh floors,
// pillars and crates: about 5,000 triangles, 200 box colliders) that the
// physics, navigation and encounter benchmarks all measure on.
#pragma once

#include "engine/assets/Mesh.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

#include <memory>
#include <vector>

namespace Bench {

using Engine::Vector3;

constexpr int kRooms = 4;        // per side
constexpr float kRoom = 8.0f;    // metres, wall to wall
constexpr float kWall = 0.3f;    // thickness
constexpr float kDoor = 1.6f;    // doorway width

struct Level {
    Engine::World world;
    std::vector<std::shared_ptr<Engine::Mesh>> meshes;
    int boxes = 0;
    int triangles = 0;

    void Box(Vector3 centre, Vector3 size) {
        Engine::SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(centre);
        auto& b = o.AddComponent<Engine::BoxCollider>();
        b.m_size = size;
        b.Refresh();
        ++boxes;
        triangles += 12;
    }

    // A 9 x 9 quad floor per room: a triangle mesh collider, as modelled floors are.
    void FloorMesh(Vector3 corner) {
        auto mesh = std::make_shared<Engine::Mesh>();
        constexpr int n = 9;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) mesh->vertices.emplace_back(x * kRoom / n, 0.0f, z * kRoom / n);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const uint32_t i = static_cast<uint32_t>(z * (n + 1) + x);
                mesh->indices.insert(mesh->indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
            }
        triangles += n * n * 2;
        Engine::SceneObject& o = world.CreateObject("Floor");
        o.GetTransform().SetPosition(corner);
        auto& c = o.AddComponent<Engine::MeshCollider>();
        c.m_mesh = Engine::Ref<Engine::Mesh>(mesh.get());
        c.Refresh();
        meshes.push_back(std::move(mesh));
    }

    // Two wall segments with a doorway between them, along x or z; the
    // level's outer walls are closed.
    void Wall(Vector3 from, bool alongX, bool door = true) {
        if (!door) {
            const Vector3 c = from + (alongX ? Vector3(kRoom / 2, 1.5f, 0) : Vector3(0, 1.5f, kRoom / 2));
            Box(c, alongX ? Vector3(kRoom, 3.0f, kWall) : Vector3(kWall, 3.0f, kRoom));
            return;
        }
        const float half = (kRoom - kDoor) / 2.0f;
        for (int side = 0; side < 2; ++side) {
            const float offset = side == 0 ? half / 2.0f : kRoom - half / 2.0f;
            const Vector3 c = from + (alongX ? Vector3(offset, 1.5f, 0) : Vector3(0, 1.5f, offset));
            Box(c, alongX ? Vector3(half, 3.0f, kWall) : Vector3(kWall, 3.0f, half));
        }
    }

    Level() {
        for (int rz = 0; rz < kRooms; ++rz)
            for (int rx = 0; rx < kRooms; ++rx) {
                const Vector3 corner(rx * kRoom, 0.0f, rz * kRoom);
                FloorMesh(corner);
                Wall(corner, true, rz > 0);
                Wall(corner, false, rx > 0);
                // Pillars and crates.
                Box(corner + Vector3(2, 1.5f, 2), {0.5f, 3, 0.5f});
                Box(corner + Vector3(6, 1.5f, 6), {0.5f, 3, 0.5f});
                Box(corner + Vector3(5.5f, 0.4f, 2.5f), {0.8f, 0.8f, 0.8f});
                Box(corner + Vector3(2.5f, 0.4f, 5.5f), {0.8f, 0.8f, 0.8f});
                Box(corner + Vector3(4.0f, 0.25f, 4.0f), {1.2f, 0.5f, 0.6f});
            }
        // The outer walls on the far sides, and a few beams overhead.
        for (int r = 0; r < kRooms; ++r) {
            Wall(Vector3(r * kRoom, 0, kRooms * kRoom), true, false);
            Wall(Vector3(kRooms * kRoom, 0, r * kRoom), false, false);
        }
        for (int i = 0; boxes < 200; ++i) Box(Vector3(4.0f + 8.0f * (i % 4), 3.2f, 16.0f), {6.0f, 0.3f, 0.3f});
        world.Step(1.0f / 30.0f);
    }

    Engine::PhysicsImpl& Physics() { return world.Service<Engine::PhysicsWorld>().Internal(); }
};

} // namespace Bench
