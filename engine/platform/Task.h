// Worker tasks: the one shape of background work. A task's work runs on the
// platform's workers; its result comes back through the world's main-thread
// queue, so `done` runs on the main thread at the step for queued service
// notifications of a later frame. No frame waits for a task.
//
//   m_read = StartTask(world, [path](const Platform::CancelFlag&) { return Parse(path); },
//                      [this](Plan plan) { Use(std::move(plan)); });
//
// The handle owns the task: destroying or cancelling it drops the result
// (so `done` may capture `this` of the handle's owner) and tells the work to
// stop. A world going away cancels every task of its own. In a repeatable
// run (a deterministic world: scenarios, headless runs, tests; or
// WorkerTasks::SetRepeatable) each task's result arrives in the frame after
// the one that started it, in the order they were started, however fast the
// worker was: the frame then waits.
#pragma once

#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"
#include "engine/platform/Fetch.h"
#include "engine/platform/Worker.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {
void LogTaskFailure(const std::string& what);

struct TaskState {
    std::shared_ptr<Platform::CancelFlag> cancel = std::make_shared<Platform::CancelFlag>();
    bool delivered = false; // main thread only
    // Repeatable runs keep the finished work here until its frame.
    std::mutex mutex;
    std::condition_variable finishedWake;
    bool finished = false;
    std::function<void()> completion;
    int64_t startFrame = 0;
};
} // namespace Detail

class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<Detail::TaskState> state) : m_state(std::move(state)) {}
    TaskHandle(TaskHandle&& other) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept {
        if (this != &other) {
            Cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle() { Cancel(); }

    // Drops the result (done will not run) and tells the work to stop.
    void Cancel() {
        if (m_state) m_state->cancel->Cancel();
        m_state.reset();
    }
    // Started, not cancelled, and its result not yet delivered.
    bool Pending() const { return m_state && !m_state->delivered && !m_state->cancel->Cancelled(); }

private:
    std::shared_ptr<Detail::TaskState> m_state;
};

// The world's tasks: delivers results in repeatable runs and cancels what
// is still running when the world goes.
class WorkerTasks final : public WorldService {
public:
    explicit WorkerTasks(World& world);
    ~WorkerTasks() override;

    void SetRepeatable(bool repeatable) { m_repeatable = repeatable; }
    // Set, or the world is deterministic (World::SetDeterministic).
    bool Repeatable() const { return m_repeatable || m_world.Deterministic(); }
    // Tasks started and not yet delivered or cancelled.
    int Pending() const;

    // Repeatable runs: hands the earlier frames' results to the queue, in
    // the order the tasks were started (the queue runs them right after).
    void DrainNotifications() override;
    int Order() const override { return -1000; } // before the main-thread queue

    // Used by StartTask and StartFetch. `begin` starts the work and calls
    // its argument (from any thread) with what the main thread must run.
    TaskHandle Begin(const std::function<void(const std::shared_ptr<Platform::CancelFlag>&,
                                              std::function<void(std::function<void()>)>)>& begin);

private:
    World& m_world;
    bool m_repeatable = false;
    std::vector<std::weak_ptr<Detail::TaskState>> m_tasks; // every task started, pruned as they end
    std::vector<std::shared_ptr<Detail::TaskState>> m_awaiting; // repeatable: in start order
};

// Runs `work(const Platform::CancelFlag&) -> R` on a worker and `done(R)`
// on the main thread. Work that throws delivers nothing; the error is logged.
template <class Work, class Done>
TaskHandle StartTask(World& world, Work work, Done done) {
    using Result = std::invoke_result_t<Work&, const Platform::CancelFlag&>;
    return world.Service<WorkerTasks>().Begin(
        [work = std::move(work), done = std::move(done)](const std::shared_ptr<Platform::CancelFlag>& cancel,
                                                         std::function<void(std::function<void()>)> complete) mutable {
            Platform::GetWorkers().Submit(cancel, [work = std::move(work), done = std::move(done),
                                                   complete = std::move(complete)](const Platform::CancelFlag& c) mutable {
                std::string failure;
                std::optional<Result> result;
                try {
                    result.emplace(work(c));
                } catch (const std::exception& e) {
                    failure = e.what();
                } catch (...) {
                    failure = "an unknown exception";
                }
                if (!result) {
                    complete([failure] { Detail::LogTaskFailure(failure); });
                    return;
                }
                // Shared, so that a result that only moves still fits a std::function.
                auto box = std::make_shared<Result>(std::move(*result));
                complete([done = std::move(done), box]() mutable { done(std::move(*box)); });
            });
        });
}

// Fetches `request` and runs `done(Platform::FetchResponse)` on the main thread.
template <class Done>
TaskHandle StartFetch(World& world, Platform::FetchRequest request, Done done) {
    return world.Service<WorkerTasks>().Begin(
        [request = std::move(request), done = std::move(done)](const std::shared_ptr<Platform::CancelFlag>& cancel,
                                                               std::function<void(std::function<void()>)> complete) mutable {
            Platform::Fetch(std::move(request), cancel,
                            [done = std::move(done), complete = std::move(complete)](Platform::FetchResponse r) mutable {
                                auto box = std::make_shared<Platform::FetchResponse>(std::move(r));
                                complete([done = std::move(done), box]() mutable { done(std::move(*box)); });
                            });
        });
}

} // namespace Engine
