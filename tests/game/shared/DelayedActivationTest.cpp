// A scenario, like scene wiring, can hide an object after a delay through the
// component that hosts the wait.
#include "game/shared/DelayedActivation.h"

#include "engine/core/World.h"
#include "engine/core/LoadError.h"
#include "engine/scenario/Scenario.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(DelayedActivation, AScenarioHidesAnObjectAfterItsDelay) {
    Testing::TempFolder folder;
    const std::string path = folder.Path() + "/later.json";
    // Frames last 0.1 s, so the call of frame 1 falls near 0.1 s and its 1.0 s wait ends near 1.1:
    // the panel is still on at 0.9 and off at 1.3. The steps without a time follow the one before
    // them, so ShowLater waits from about 1.3 and the panel must come on between 2.1 and 2.5.
    std::ofstream(path) << R"({"scene": "Sample", "device": {"frameTime": 0.1}, "steps": [
        {"frame": 1, "step": "call", "object": "Host", "type": "DelayedActivation", "method": "SetActiveDelayed",
         "arguments": ["Panel", 1.0, false]},
        {"at": 0.9, "step": "expect", "object": "Panel", "activeSelf": true},
        {"at": 1.3, "step": "expect", "object": "Panel", "activeSelf": false},
        {"step": "set", "object": "Host", "type": "DelayedActivation", "field": "m_object", "value": "Panel"},
        {"step": "call", "object": "Host", "type": "DelayedActivation", "method": "ShowLater"},
        {"at": 2.1, "step": "expect", "object": "Panel", "activeSelf": false},
        {"at": 2.5, "step": "expect", "object": "Panel", "activeSelf": true}]})";
    Engine::Scenario::File file;
    Engine::ErrorList errors;
    ASSERT_TRUE(Engine::Scenario::Read(path, file, errors)) << errors.Errors().front().Format();
    Engine::World world;
    // Panel and Host are made here in the persistent scene, apart from the Sample scene that the
    // run loads; the steps find them by name.
    world.CreateObject("Panel", nullptr, &world.PersistentScene());
    auto& host = world.CreateObject("Host", nullptr, &world.PersistentScene());
    host.AddComponent<Systems::ExtensionMethods::DelayedActivation>();
    EXPECT_EQ(Engine::Scenario::Run(world, file, path), 0) << "every expectation held";
}

} // namespace
