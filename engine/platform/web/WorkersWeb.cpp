// The browser's workers: a page has no threads, so jobs wait in a queue and
// run on the main thread between frames, as many as the slice of time the
// main loop gives allows (at least one, so that work always moves).
#include "engine/platform/Clock.h"
#include "engine/platform/Worker.h"

#include <deque>

namespace Engine::Platform {

namespace {

class QueuedWorkers final : public Workers {
public:
    void Submit(std::shared_ptr<CancelFlag> cancel, Job job) override {
        m_queue.push_back({std::move(cancel), std::move(job)});
    }

    void RunBetweenFrames(double seconds) override {
        const double until = Now() + seconds;
        bool first = true;
        while (!m_queue.empty() && (first || Now() < until)) {
            first = false;
            Entry entry = std::move(m_queue.front());
            m_queue.pop_front();
            if (entry.cancel->Cancelled()) continue;
            ++m_running;
            try {
                entry.job(*entry.cancel);
            } catch (...) {
                // A job reports its own failures; one that throws anyway must not end the page.
            }
            --m_running;
        }
    }

    bool Shutdown(double) override {
        for (Entry& entry : m_queue) entry.cancel->Cancel();
        m_queue.clear();
        return true;
    }

    int Busy() const override { return static_cast<int>(m_queue.size()) + m_running; }

private:
    struct Entry {
        std::shared_ptr<CancelFlag> cancel;
        Job job;
    };
    std::deque<Entry> m_queue;
    int m_running = 0;
};

} // namespace

Workers& GetWorkers() {
    static QueuedWorkers* workers = new QueuedWorkers;
    return *workers;
}

} // namespace Engine::Platform
