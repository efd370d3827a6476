// Routines and deferred calls waiting on frames, time or conditions.
// Waits on time sit in heaps ordered by wake time, so a frame costs nothing
// for what is not due.
#pragma once

#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Component;
struct Clock;
struct MethodInfo;
struct LifeToken;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts `routine` for `owner` and runs it to its first wait.
    void Start(Component& owner, Routine routine);
    void StopAll(Component& owner);
    void StopEverything();

    void AddCall(Component& owner, const MethodInfo& method, float delay, float period);

    // Frame phases. BeginFrame runs as the clock advances, before anything
    // of the new frame can wait: frame waits asked before it are due in
    // this frame's routine phase.
    void BeginFrame() { m_frames.split = m_frames.entries.size(); }
    void RunDueCalls();
    void RunDueRoutines();

    size_t PendingCalls() const { return m_calls.size(); }
    size_t LiveRoutines() const { return m_live; }

    // Used by the awaitables.
    void WaitFrame(uint32_t record);
    // The same, for a wait that knows its record's generation: no lookup.
    void WaitFrame(uint32_t record, uint32_t generation);
    void WaitTime(uint32_t record, float seconds);
    void WaitCondition(uint32_t record, std::function<bool()> condition);
    void SetLeaf(uint32_t record, Routine::Handle leaf);
    // The chain's root has run to its end (from its final suspend).
    void MarkFinished(uint32_t record) { m_records[record].state |= Finished; }

private:
    // What the resume path reads comes first: one cache line holds two.
    struct Record {
        Routine::Handle leaf; // innermost running routine of the chain
        uint32_t generation = 0;
        bool inUse = false;
        uint8_t state = 0; // StateBits; none while it waits
        Routine::Handle root;
        Component* owner = nullptr;
    };
    enum StateBits : uint8_t {
        Running = 1 << 0,   // resumed and not yet suspended (maybe under another's resume)
        Cancelled = 1 << 1, // stopped while running: finished when it suspends
        Finished = 1 << 2,  // the root has returned or thrown
    };
    struct Condition {
        std::function<bool()> test;
        int64_t askedFrame = 0; // frame its wait began: tested from the next one on
    };
    using Waiting = RoutineWait;
    struct Timed {
        double wake;
        uint64_t sequence;
        Waiting who;
        friend bool operator>(const Timed& a, const Timed& b) {
            return a.wake != b.wake ? a.wake > b.wake : a.sequence > b.sequence;
        }
    };
    struct Call {
        double wake;
        uint64_t sequence;
        Component* owner;
        std::shared_ptr<LifeToken> life;
        const MethodInfo* method;
        float period;
        uint32_t generation;
        friend bool operator>(const Call& a, const Call& b) {
            return a.wake != b.wake ? a.wake > b.wake : a.sequence > b.sequence;
        }
    };

    uint32_t NewRecord(Component& owner, Routine::Handle root);
    void Resume(Waiting who) {
        // Copy the leaf: the records may grow while it runs (it may start others).
        Record& r = m_records[who.record];
        if (r.generation != who.generation) return;
        const Routine::Handle leaf = r.leaf;
        r.state = Running;
        leaf.resume();
        Record& after = m_records[who.record];
        if (after.state != Running) [[unlikely]] Conclude(who.record);
        else after.state = 0;
    }
    void Conclude(uint32_t index); // after a resume that ended or stopped the chain
    void Finish(uint32_t index); // destroys the chain and frees the record
    void PushCall(Call call);
    void MergeStagedWaits();
    // Finish bumps the generation, so a wait of a finished (or reused)
    // record never matches; records are never removed.
    bool Current(Waiting who) const { return m_records[who.record].generation == who.generation; }

    const Clock& m_clock;
    std::vector<Record> m_records;            // kept small: the resume path walks them every frame
    std::vector<Condition> m_conditionOf; // by record, for WaitUntil
    std::vector<uint32_t> m_free;
    size_t m_live = 0;
    // Frame waits are appended in time order, so those asked before the
    // current frame form a prefix: [0, split).
    FrameWaitQueue m_frames;
    std::vector<Waiting> m_ready; // scratch for one phase
    // Sorted latest first, so that waking the due ones is popping from the
    // back. New waits are staged and merged in at the start of the routine
    // phase: one sort and merge per frame instead of a sift per wait.
    std::vector<Timed> m_timed;
    std::vector<Timed> m_timedStaged;
    std::vector<Timed> m_timedScratch;
    std::vector<Waiting> m_conditions;
    std::vector<Call> m_calls; // min-heap on wake
    std::vector<Call> m_callsStaged; // asked for while calls run: due next phase at the earliest
    bool m_inCallPhase = false;
    uint64_t m_sequence = 0;
};

} // namespace Engine
