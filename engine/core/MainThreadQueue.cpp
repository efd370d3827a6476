/*
 * Passes work from any thread to the main thread through a mutex-guarded Inbox. Posters share
 * ownership of it, so it can outlive the queue; the destructor marks it closed, and later posts
 * return false.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/Ref.h"

namespace Engine {

MainThreadQueue::MainThreadQueue(World& /*world*/) {}

MainThreadQueue::~MainThreadQueue() {
    std::vector<Work> dropped;
    {
        std::lock_guard lock(m_inbox->mutex);
        m_inbox->closed = true;
        dropped.swap(m_inbox->pending);
    }
    // Destroyed outside the lock: work may hold things whose destructors post.
}

bool MainThreadQueue::Poster::Post(Work work) const {
    if (!m_inbox) return false;
    std::lock_guard lock(m_inbox->mutex);
    if (m_inbox->closed) return false;
    m_inbox->pending.push_back(std::move(work));
    return true;
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(m_inbox->mutex);
    return m_inbox->pending.size();
}

void MainThreadQueue::DrainNotifications() {
    {
        std::lock_guard lock(m_inbox->mutex);
        if (m_inbox->pending.empty()) return;
        // Leaves pending empty and lets the work run unlocked, so a handler can post without
        // deadlocking; its post lands in the next batch.
        m_running.swap(m_inbox->pending);
    }
    for (Work& work : m_running) GuardCallback(nullptr, "A queued service notification", work);
    m_running.clear();
}

} // namespace Engine
