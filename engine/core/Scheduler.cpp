#include "engine/core/Scheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <iterator>

namespace Engine {

namespace {
constexpr float kMinCatchUpPeriod = 0.001f; // seconds
} // namespace

// ---- Awaitables ---------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        p.scheduler->SetLeaf(p.record, p.parent);
        return p.parent;
    }
    p.scheduler->MarkFinished(p.record);
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = m_handle.promise();
    child.scheduler = parent.promise().scheduler;
    child.frames = parent.promise().frames;
    child.record = parent.promise().record;
    child.generation = parent.promise().generation;
    child.parent = parent;
    child.scheduler->SetLeaf(child.record, m_handle);
    return m_handle;
}

void Routine::await_resume() {
    if (m_handle && m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitTime(h.promise().record, seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().scheduler->WaitCondition(h.promise().record, std::move(condition));
}

void FrameWaitQueue::Grow(RoutineWait wait) {
    entries.reserve(std::max<size_t>(64, entries.capacity() * 2));
    entries.push_back(wait);
}

// ---- Scheduler ----------------------------------------------------------------

Scheduler::Scheduler(const Clock& clock) : m_clock(clock) {}

Scheduler::~Scheduler() { StopEverything(); }

uint32_t Scheduler::NewRecord(Component& owner, Routine::Handle root) {
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_records.size());
        m_records.emplace_back();
    }
    Record& r = m_records[index];
    r.root = root;
    r.leaf = root;
    r.owner = &owner;
    r.inUse = true;
    r.state = 0;
    ++m_live;
    return index;
}

void Scheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    const uint32_t index = NewRecord(owner, h);
    h.promise().scheduler = this;
    h.promise().frames = &m_frames;
    h.promise().record = index;
    h.promise().generation = m_records[index].generation;
    owner.m_routines.push_back(index);
    Resume({index, m_records[index].generation});
}

void Scheduler::Conclude(uint32_t index) {
    Record& r = m_records[index];
    if ((r.state & Finished) && r.root.promise().error) {
        GuardCallback(r.owner, "routine", [&] { std::rethrow_exception(r.root.promise().error); });
    }
    Finish(index);
}

void Scheduler::Finish(uint32_t index) {
    Record& r = m_records[index];
    if (!r.inUse) return;
    Routine::Handle root = r.root;
    Component* owner = r.owner;
    r.inUse = false;
    r.state = 0;
    if (index < m_conditionOf.size()) m_conditionOf[index].test = nullptr;
    r.root = {};
    r.leaf = {};
    r.owner = nullptr;
    ++r.generation;
    m_free.push_back(index);
    --m_live;
    if (owner) {
        auto& list = owner->m_routines;
        list.erase(std::remove(list.begin(), list.end(), index), list.end());
    }
    // Destroying the root destroys any routine it is awaiting.
    root.destroy();
}

void Scheduler::StopAll(Component& owner) {
    const std::vector<uint32_t> records = owner.m_routines;
    for (uint32_t index : records) {
        Record& r = m_records[index];
        if (r.state & Running) {
            // Its body is on the stack (perhaps under a routine it started):
            // destroying it now would pull the frame from under it. It is
            // finished when it next suspends; the owner may be gone by then.
            r.state |= Cancelled;
            r.owner = nullptr;
            auto& list = owner.m_routines;
            list.erase(std::remove(list.begin(), list.end(), index), list.end());
        } else {
            Finish(index);
        }
    }
}

void Scheduler::StopEverything() {
    for (uint32_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].inUse) Finish(i);
    m_frames.entries.clear();
    m_timed.clear();
    m_timedStaged.clear();
    m_conditions.clear();
    m_calls.clear();
    m_callsStaged.clear();
}

void Scheduler::SetLeaf(uint32_t record, Routine::Handle leaf) { m_records[record].leaf = leaf; }

void Scheduler::WaitFrame(uint32_t record) {
    const Record& r = m_records[record];
    if (r.state & Cancelled) return;
    WaitFrame(record, r.generation);
}

void Scheduler::WaitFrame(uint32_t record, uint32_t generation) {
    // A cancelled chain is finished as soon as it suspends, which makes
    // this entry stale: no need to look at the record here.
    // The frame it asked in: resumed only in a later frame's routine phase.
    m_frames.Push({record, generation});
}

void Scheduler::WaitTime(uint32_t record, float seconds) {
    if (seconds <= 0.0f) {
        WaitFrame(record);
        return;
    }
    Record& r = m_records[record];
    if (r.state & Cancelled) return;
    Timed t{m_clock.time + static_cast<double>(seconds), ++m_sequence, {record, r.generation}};
    m_timedStaged.push_back(t);
}

void Scheduler::WaitCondition(uint32_t record, std::function<bool()> condition) {
    Record& r = m_records[record];
    if (r.state & Cancelled) return;
    if (m_conditionOf.size() <= record) m_conditionOf.resize(m_records.size());
    m_conditionOf[record] = {std::move(condition), m_clock.frameCount};
    m_conditions.push_back({record, r.generation});
}

void Scheduler::MergeStagedWaits() {
    if (m_timedStaged.empty()) return;
    auto later = std::greater<>();
    if (!std::is_sorted(m_timedStaged.begin(), m_timedStaged.end(), later))
        std::sort(m_timedStaged.begin(), m_timedStaged.end(), later);
    if (m_timedStaged.size() * 16 < m_timed.size()) {
        // A few new waits among many: insert each where it belongs. Short
        // waits land near the back, so little moves.
        for (const Timed& t : m_timedStaged)
            m_timed.insert(std::upper_bound(m_timed.begin(), m_timed.end(), t, later), t);
    } else {
        m_timedScratch.clear();
        std::merge(m_timed.begin(), m_timed.end(), m_timedStaged.begin(), m_timedStaged.end(),
                   std::back_inserter(m_timedScratch), later);
        m_timed.swap(m_timedScratch);
    }
    m_timedStaged.clear();
}

void Scheduler::RunDueRoutines() {
    m_ready.clear();
    // Frame waits asked before this frame began.
    auto& frames = m_frames.entries;
    if (m_frames.split == frames.size()) {
        m_ready.swap(frames); // all asked in earlier frames: the common case
    } else {
        const auto split = frames.begin() + static_cast<std::ptrdiff_t>(m_frames.split);
        m_ready.assign(frames.begin(), split);
        frames.erase(frames.begin(), split);
    }
    m_frames.split = 0; // what is left was asked in this frame
    // Time waits that are due, earliest first.
    MergeStagedWaits();
    while (!m_timed.empty() && m_timed.back().wake <= m_clock.time) {
        m_ready.push_back(m_timed.back().who);
        m_timed.pop_back();
    }
    // Conditions, tested once per frame.
    if (!m_conditions.empty()) {
        size_t keep = 0;
        for (size_t i = 0; i < m_conditions.size(); ++i) {
            const Waiting w = m_conditions[i];
            if (!Current(w)) continue;
            if (m_conditionOf[w.record].askedFrame >= m_clock.frameCount) {
                m_conditions[keep++] = w;
                continue;
            }
            bool holds = false;
            GuardCallback(m_records[w.record].owner, "routine condition", [&] { holds = m_conditionOf[w.record].test(); });
            if (holds) {
                m_conditionOf[w.record].test = nullptr; // the test may have grown the list
                m_ready.push_back(w);
            } else {
                m_conditions[keep++] = w;
            }
        }
        m_conditions.resize(keep);
    }
    // Resume over a scratch copy: resumed routines queue their next waits.
    std::vector<Waiting> ready;
    ready.swap(m_ready);
    for (const Waiting& w : ready) Resume(w);
    ready.clear();
    m_ready.swap(ready);
}

void Scheduler::PushCall(Call call) {
    m_calls.push_back(std::move(call));
    std::push_heap(m_calls.begin(), m_calls.end(), std::greater<>());
}

void Scheduler::AddCall(Component& owner, const MethodInfo& method, float delay, float period) {
    Call call{m_clock.time + std::max(0.0f, delay), ++m_sequence, &owner, owner.Life(), &method, period,
              owner.m_callGeneration};
    // A call that asks for another at once must not keep this phase spinning.
    if (m_inCallPhase) m_callsStaged.push_back(std::move(call));
    else PushCall(std::move(call));
}

void Scheduler::RunDueCalls() {
    m_inCallPhase = true;
    while (!m_calls.empty() && m_calls.front().wake <= m_clock.time) {
        std::pop_heap(m_calls.begin(), m_calls.end(), std::greater<>());
        Call call = std::move(m_calls.back());
        m_calls.pop_back();
        if (!call.life->alive || call.generation != call.owner->m_callGeneration) continue;
        if (call.period > 0.0f) {
            Call next = call;
            next.wake += call.period;
            next.sequence = ++m_sequence;
            // Periods shorter than the frame catch up within it; below a
            // millisecond that could be millions of calls, so those run at
            // most once a frame.
            if (call.period >= kMinCatchUpPeriod) PushCall(std::move(next));
            else m_callsStaged.push_back(std::move(next));
        }
        Component& owner = *call.owner;
        owner.Guard(call.method->name.c_str(), [&] { call.method->invoke(owner, Argument{}); });
    }
    m_inCallPhase = false;
    for (Call& call : m_callsStaged) PushCall(std::move(call));
    m_callsStaged.clear();
}

} // namespace Engine
