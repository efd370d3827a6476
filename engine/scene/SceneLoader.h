// Scene changes: loads a scene in the mode that replaces every loaded scene
// (objects kept across loads stay), reading and decoding as a worker task
// and building on the main thread at the end of frames, a slice per frame.
// The caller polls the operation once per frame. A scene that has no file
// or has errors is refused with a log line; the running scene stays.
//
//   auto op = world.Service<Engine::SceneLoader>().LoadAsync("Interior-1");
//   co_await Engine::WaitUntil([op] { return op->IsDone(); });
#pragma once

#include "engine/core/World.h"
#include "engine/platform/Task.h"

#include <chrono>
#include <memory>
#include <string>

namespace Engine {

class SceneBuild;
struct ScenePlan;

class LoadOperation {
public:
    bool IsDone() const { return m_done; }
    bool Succeeded() const { return m_done && m_succeeded; }
    // 0..1: reading (up to 0.5), then building.
    float Progress() const { return m_progress; }
    const std::string& SceneName() const { return m_scene; }

private:
    friend class SceneLoader;
    std::string m_scene;
    bool m_done = false;
    bool m_succeeded = false;
    float m_progress = 0.0f;
};

class SceneLoader final : public WorldService {
public:
    explicit SceneLoader(World& world);
    ~SceneLoader() override;

    // Starts loading `name` (assets/scenes/<name>.json) and returns at once.
    std::shared_ptr<LoadOperation> LoadAsync(const std::string& name);
    // Loads and builds `name` now (start-up, tests); false when refused.
    bool LoadNow(const std::string& name);
    // Releases the assets no loaded scene refers to any more, at the end of this frame.
    std::shared_ptr<LoadOperation> UnloadUnusedAssets();

    // Headless runs read the scene at the end of the frame of the request,
    // on the main thread, and build it in one go, so that a run's trace
    // never depends on thread timing.
    // Also when the world is deterministic (World::SetDeterministic).
    void SetDeterministic(bool deterministic) { m_deterministic = deterministic; }
    // Main-thread time spent building per frame (seconds).
    void SetBuildBudget(float seconds) { m_budget = seconds; }
    bool Busy() const;

    void AfterFrame() override;
    int Order() const override { return 1000; } // after every other service's end of frame

private:
    struct Pending {
        std::shared_ptr<LoadOperation> op;
        bool unloadAssets = false;
        bool readingStarted = false;
        TaskHandle reading;
        std::shared_ptr<ScenePlan> plan; // once read
        std::unique_ptr<SceneBuild> build;
        bool built = false;
    };
    void StartReading(Pending& p);
    void Finish(Pending& p);
    static void Refuse(Pending& p, const std::string& why);

    World& m_world;
    std::vector<std::unique_ptr<Pending>> m_queue; // first in, first done
    bool Deterministic() const;
    bool m_deterministic = false;
    float m_budget = 0.002f;
};

} // namespace Engine
