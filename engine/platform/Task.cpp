#include "engine/platform/Task.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>

namespace Engine {

namespace {
// A repeatable run waits this long for one task before giving up on it: a
// run that hangs is worse than one that reports the task as lost.
constexpr auto kRepeatableWait = std::chrono::seconds(60);
} // namespace

void Detail::LogTaskFailure(const std::string& what) { Log::Error("a background task failed: " + what); }

WorkerTasks::WorkerTasks(World& world) : m_world(world) {
    world.Service<MainThreadQueue>(); // drained from the first frame on
}

WorkerTasks::~WorkerTasks() {
    // The world is going: nothing it started may wait for it, or reach it.
    for (const auto& weak : m_tasks)
        if (auto state = weak.lock()) state->cancel->Cancel();
}

int WorkerTasks::Pending() const {
    return static_cast<int>(std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& weak) {
        auto state = weak.lock();
        return state && !state->delivered && !state->cancel->Cancelled();
    }));
}

TaskHandle WorkerTasks::Begin(const std::function<void(const std::shared_ptr<Platform::CancelFlag>&,
                                                       std::function<void(std::function<void()>)>)>& begin) {
    auto state = std::make_shared<Detail::TaskState>();
    state->startFrame = m_world.GetClock().frameCount;
    std::erase_if(m_tasks, [](const auto& weak) { return weak.expired(); });
    m_tasks.push_back(state);
    std::function<void(std::function<void()>)> complete;
    if (Repeatable()) {
        m_awaiting.push_back(state);
        // Kept until the task's frame comes (DrainNotifications).
        complete = [weak = std::weak_ptr<Detail::TaskState>(state)](std::function<void()> fn) {
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->completion = std::move(fn);
                s->finished = true;
                s->finishedWake.notify_all();
            }
        };
    } else {
        complete = [weak = std::weak_ptr<Detail::TaskState>(state),
                    poster = m_world.Service<MainThreadQueue>().MakePoster()](std::function<void()> fn) {
            poster.Post([weak, fn = std::move(fn)] {
                auto s = weak.lock();
                if (!s || s->delivered || s->cancel->Cancelled()) return;
                s->delivered = true;
                fn();
            });
        };
    }
    // The handle is the one strong owner: when it goes, the task is cancelled.
    TaskHandle handle(state);
    begin(state->cancel, std::move(complete));
    return handle;
}

void WorkerTasks::DrainNotifications() {
    if (m_awaiting.empty()) return;
    const int64_t frame = m_world.GetClock().frameCount;
    auto& queue = m_world.Service<MainThreadQueue>();
    size_t taken = 0;
    for (; taken < m_awaiting.size(); ++taken) {
        const std::shared_ptr<Detail::TaskState>& state = m_awaiting[taken];
        if (state->startFrame >= frame) break; // started in this frame: its turn is the next one
        if (state->cancel->Cancelled()) continue;
        std::unique_lock lock(state->mutex);
        if (!state->finishedWake.wait_for(lock, kRepeatableWait, [&] { return state->finished; })) {
            lock.unlock();
            Log::Error("a background task did not finish within a minute; its result is dropped");
            state->cancel->Cancel();
            continue;
        }
        queue.Post([state, fn = std::move(state->completion)] {
            if (state->delivered || state->cancel->Cancelled()) return;
            state->delivered = true;
            if (fn) fn();
        });
    }
    m_awaiting.erase(m_awaiting.begin(), m_awaiting.begin() + static_cast<std::ptrdiff_t>(taken));
}

} // namespace Engine
