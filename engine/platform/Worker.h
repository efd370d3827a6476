// Background work: the one place where anything runs off the main thread.
// Everything that waits (file reads, the network, navigation mesh builds)
// is a job handed to the process's workers. A desktop runs jobs on a small
// pool of threads; a browser has no threads and runs them on the main
// thread, between frames, from RunBetweenFrames.
//
// Gameplay never calls this directly: StartTask (engine/platform/Task.h)
// wraps a job so that its result comes back through the world's main-thread
// queue. A job gets its inputs by value and never touches a world.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Engine::Platform {

// Set when a job's result is no longer wanted: its starter went away or the
// process is shutting down. Long work checks it between steps; a call that
// blocks (a transfer) installs an interrupt that wakes it.
class CancelFlag {
public:
    bool Cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    // Safe from any thread, any number of times.
    void Cancel() {
        std::lock_guard lock(m_mutex);
        if (m_cancelled.exchange(true, std::memory_order_acq_rel)) return;
        if (m_interrupt) m_interrupt();
    }

    // How to wake the blocking call in progress; cleared with an empty
    // function before what it wakes is freed (it runs under the flag's lock,
    // so clearing waits for a wake in progress, and it must not touch the
    // flag). Runs at once when the flag is already set.
    void SetInterrupt(std::function<void()> wake) const {
        std::lock_guard lock(m_mutex);
        m_interrupt = std::move(wake);
        if (m_interrupt && Cancelled()) m_interrupt();
    }

private:
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;
    mutable std::function<void()> m_interrupt;
};

class Workers {
public:
    using Job = std::function<void(const CancelFlag& cancel)>;
    virtual ~Workers() = default;

    // Queues `job`; it runs once, unless `cancel` is set before it starts.
    // Jobs may run in parallel and in any order: a job that needs another's
    // result is started by that one's completion.
    virtual void Submit(std::shared_ptr<CancelFlag> cancel, Job job) = 0;

    // Called by the main loop between frames with the time it may take
    // (seconds). Where jobs have threads of their own this does nothing.
    virtual void RunBetweenFrames(double seconds) = 0;

    // The end of the process: cancels every job, queued or running, and
    // waits at most `seconds` for the running ones to return. False when
    // one did not (it is stuck in a call nothing can wake); the process
    // may exit anyway, and the workers take jobs again afterwards.
    virtual bool Shutdown(double seconds) = 0;

    // Jobs queued or running now.
    virtual int Busy() const = 0;
};

// The process's workers (the backend's).
Workers& GetWorkers();

} // namespace Engine::Platform
