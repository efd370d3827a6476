// Timed routines: C++20 coroutines started on a component, resumed once per
// frame by the world while they wait.
//
//   Engine::Routine Fade() {
//       for (float t = 0; t <= 1; t += Engine::Time::DeltaTime()) { ...; co_await Engine::NextFrame(); }
//       co_await Engine::WaitSeconds(0.3f);
//   }
//   StartRoutine(Fade());
//
// A routine runs at once up to its first wait. A routine may co_await
// another Routine, which then runs inline as part of it. Stopping (or
// deactivating the object) destroys the whole chain at its current wait.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

class Scheduler;

// One routine chain waiting: its scheduler record and that record's
// generation (a stopped chain's waits go stale).
struct RoutineWait {
    uint32_t record;
    uint32_t generation;
};

// A scheduler's frame waits. Here rather than in Scheduler.h so that
// co_await NextFrame() queues inline: it is the hottest wait.
struct FrameWaitQueue {
    std::vector<RoutineWait> entries; // in the order asked
    // Entries before it were asked before the current frame began (the
    // world marks it as each frame starts), so they are due in this frame's
    // routine phase; the rest wait for the next one.
    size_t split = 0;
    void Push(RoutineWait wait) {
        // Growing out of line keeps the routine's own code small.
        if (entries.size() == entries.capacity()) [[unlikely]] return Grow(wait);
        entries.push_back(wait);
    }
    void Grow(RoutineWait wait);
};

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        FrameWaitQueue* frames = nullptr;     // the scheduler's
        uint32_t record = 0;                  // the scheduler's record of the chain's root
        uint32_t generation = 0;              // of that record: a stopped chain's waits go stale
        std::coroutine_handle<promise_type> parent; // set while this routine runs inside another
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    Handle Release() { return std::exchange(m_handle, {}); }
    bool Valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    void Destroy() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// co_await NextFrame(): resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        const Routine::promise_type& p = h.promise();
        p.frames->Push({p.record, p.generation});
    }
    void await_resume() const noexcept {}
};

// co_await WaitSeconds(s): resume once s seconds of scaled time have passed;
// 0 (or less) resumes on the next frame.
struct WaitSeconds {
    float seconds = 0.0f;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await WaitUntil(pred): resume on the first frame (from the next one on)
// where pred() holds; pred is tested once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

} // namespace Engine
