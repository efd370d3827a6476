// The desktop's workers: a few threads, started as work arrives, joined at
// shutdown. Nothing here is detached: a thread stuck in a call nothing can
// wake stays owned by the pool, which lives as long as the process.
#include "engine/platform/Worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace Engine::Platform {

namespace {

class ThreadWorkers final : public Workers {
public:
    void Submit(std::shared_ptr<CancelFlag> cancel, Job job) override {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back({std::move(cancel), std::move(job)});
            // A thread per job waiting, up to the cap: a transfer waiting on a
            // slow server must not hold up a scene's read.
            const size_t wanted = std::min(kMaxThreads, m_queue.size() + static_cast<size_t>(m_running.size()));
            while (m_threads.size() < wanted) m_threads.emplace_back([this] { Run(); });
        }
        m_wake.notify_one();
    }

    void RunBetweenFrames(double /*seconds*/) override {}

    bool Shutdown(double seconds) override {
        std::vector<std::shared_ptr<CancelFlag>> cancelled;
        {
            std::lock_guard lock(m_mutex);
            for (auto& entry : m_queue) cancelled.push_back(entry.cancel);
            m_queue.clear();
            for (auto& running : m_running) cancelled.push_back(running);
        }
        for (auto& flag : cancelled) flag->Cancel();
        std::vector<std::thread> done;
        {
            std::unique_lock lock(m_mutex);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            if (!m_idle.wait_until(lock, deadline, [&] { return m_running.empty(); })) return false;
            m_stopping = true;
            done.swap(m_threads);
        }
        m_wake.notify_all();
        for (std::thread& t : done) t.join();
        std::lock_guard lock(m_mutex);
        m_stopping = false; // ready for more (tests shut down more than once)
        return true;
    }

    int Busy() const override {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_queue.size() + m_running.size());
    }

private:
    static constexpr size_t kMaxThreads = 4;

    struct Entry {
        std::shared_ptr<CancelFlag> cancel;
        Job job;
    };

    void Run() {
        // Background work: a worker woken by the main thread (a job handed
        // over in a frame) waits for the frame to give up its core instead
        // of taking it over, with the same share of the processor as ever.
#ifdef SCHED_BATCH
        sched_param batch{};
        ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
#endif
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            Entry entry = std::move(m_queue.front());
            m_queue.pop_front();
            if (entry.cancel->Cancelled()) continue;
            m_running.push_back(entry.cancel);
            lock.unlock();
            try {
                entry.job(*entry.cancel);
            } catch (...) {
                // A job reports its own failures; one that throws anyway must not end the process.
            }
            entry.job = nullptr; // what it captured goes before the job counts as returned
            lock.lock();
            m_running.erase(std::find(m_running.begin(), m_running.end(), entry.cancel));
            m_idle.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Entry> m_queue;
    std::vector<std::shared_ptr<CancelFlag>> m_running;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace

Workers& GetWorkers() {
    // Never destroyed: a thread stuck past Shutdown must not meet a freed pool.
    static ThreadWorkers* workers = [] {
        auto* pool = new ThreadWorkers;
        // A job still running when the process ends (a test that let its world
        // go mid-load) would go on reading the type registry and other statics
        // while their destructors run. Registered after those statics exist,
        // this runs before they go: cancel and wait a little, never forever.
        std::atexit([] { GetWorkers().Shutdown(2.0); });
        return pool;
    }();
    return *workers;
}

} // namespace Engine::Platform
