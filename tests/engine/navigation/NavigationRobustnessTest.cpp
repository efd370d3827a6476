// Level sizes and sampling a designer can set that Recast cannot take: the
// build is refused with a reason, and the game goes on without a mesh.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Adds a box floor without moving its object. The size is written straight to a field, so Refresh
// comes after it.
void Floor(Engine::World& world, Engine::Vector3 size) {
    Engine::SceneObject& o = world.CreateObject("Floor");
    auto& box = o.AddComponent<Engine::BoxCollider>();
    box.m_size = size;
    box.Refresh();
}

} // namespace

// The first case takes 20000 / 0.15, about 133,000 cells a side; the second 200 / 0.001, or
// 200,000. Either way the grid holds more than ten billion cells, beyond what a 32-bit count can
// hold, so Build must refuse before allocating it.
TEST(NavigationRobustness, AGridTooLargeForTheCellSizeIsRefused) {
    struct Case {
        const char* what;
        float floorSize;
        float cellSize;
    };
    const Case cases[] = {
        {"a 20 km terrain at the default cell size", 20000.0f, 0.15f},
        {"a hall sampled at a thousandth of a unit", 200.0f, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::World world;
        Floor(world, {c.floorSize, 1.0f, c.floorSize});
        world.CreateObject("Settings").AddComponent<Engine::NavigationSettings>().m_cellSize = c.cellSize;
        // Has to exist before Build runs, or the warning would go by unrecorded.
        Engine::LogCapture log;
        EXPECT_FALSE(world.Service<Engine::NavigationWorld>().Build());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "navigation mesh not built: the level is too large"));
        EXPECT_FALSE(world.Service<Engine::NavigationWorld>().HasMesh());
    }
}

// Bad sampling values are replaced rather than refused, unlike an oversized grid. NaN needs its
// own case, because a test such as cell <= 0 is false for it.
TEST(NavigationRobustness, UnusableSamplingFallsBackToTheSmallestCell) {
    for (float cell : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(cell);
        Engine::World world;
        // Kept small so that even the smallest cell size gives a grid that can be built.
        Floor(world, {10.0f, 1.0f, 10.0f});
        auto& settings = world.CreateObject("Settings").AddComponent<Engine::NavigationSettings>();
        settings.m_cellSize = cell;
        settings.m_cellHeight = cell;
        EXPECT_TRUE(world.Service<Engine::NavigationWorld>().Build());
        EXPECT_TRUE(world.Service<Engine::NavigationWorld>().HasMesh());
    }
}
