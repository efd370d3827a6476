// Work that other threads hand to the main thread. Worker tasks
// (engine/platform/Task.h) bring their results here, and services post
// their notifications; the world drains the queue once per frame, at the
// step for queued service notifications, so every handler runs on the main
// thread inside the frame.
//
//   auto poster = world.Service<MainThreadQueue>().MakePoster();
//   ... on another thread: poster.Post([] { OnDone.Raise(); });
//
// A poster may outlive the world: what it posts after the world has gone is
// dropped. Posting never blocks on the main thread's work.
#pragma once

#include "engine/core/World.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue final : public WorldService {
public:
    using Work = std::function<void()>;

    explicit MainThreadQueue(World& world);
    ~MainThreadQueue() override;

    struct Inbox {
        std::mutex mutex;
        std::vector<Work> pending;
        bool closed = false;
    };

    // A copyable handle for another thread.
    class Poster {
    public:
        Poster() = default;
        // False when the world is gone (the work is dropped).
        bool Post(Work work) const;

    private:
        friend class MainThreadQueue;
        explicit Poster(std::shared_ptr<Inbox> inbox) : m_inbox(std::move(inbox)) {}
        std::shared_ptr<Inbox> m_inbox;
    };

    Poster MakePoster() const { return Poster(m_inbox); }
    void Post(Work work) const { MakePoster().Post(std::move(work)); }
    size_t Pending() const;

    // Runs what was posted before the drain began; work posted by that work
    // waits for the next frame, so a handler that posts again cannot stall one.
    void DrainNotifications() override;

private:
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
    std::vector<Work> m_running;
};

} // namespace Engine
