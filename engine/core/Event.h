// Multicast events, class-wide (static members) or per component.
//
// Handlers run in subscription order; the same handler subscribed twice runs
// twice; Remove takes away the last matching subscription; a raise runs over
// a snapshot of the list as it was when the raise began; a handler whose
// component has been destroyed is skipped. Raising allocates nothing unless
// the list changes during the raise.
//
//   using OnVectorScreenCahnge = void(Engine::Vector3);
//   Engine::Event<OnVectorScreenCahnge> OnVectorChanged;
//   OnVectorChanged.Add(this, &PlayerControll::MovePlayer);
//   OnVectorChanged.Add<&PlayerControll::MovePlayer>(this); // same, a little faster
//
// A component that subscribes in OnEnabled holds the subscriptions in a
// Subscriptions member (Subscriptions.h), which leaves them on disable.
#pragma once

#include "engine/core/Ref.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Subscriptions alive in every event of the process: a soak watches it stay
// flat, so that a class-wide event cannot quietly collect dead handlers.
// (A raise that changes its list holds a copy for a moment: count between frames.)
inline std::atomic<int64_t> g_liveSubscriptions{0};

// A class-wide event's name in the trace, set by its type's registration
// (TypeBuilder::ClassEvent).
struct EventTraceName {
    std::string type; // "Game::FirstPerson::PlayerHealth"
    std::string name; // "OnPlayerDead"
};

// What a subscription held elsewhere (Subscriptions) keeps of its event: the
// event clears `event` as it goes, so that a late unsubscribe finds nothing.
struct EventLifeline {
    void* event = nullptr;
    void (*remove)(void* event, uint64_t handle) = nullptr;
};

namespace Detail {
// Installed by a run that traces class-wide events; null otherwise.
inline void (*traceEventRaise)(const EventTraceName& name) = nullptr;
} // namespace Detail

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    using Handle = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (m_lifeline) m_lifeline->event = nullptr;
        Release(m_list);
    }

    // Subscribes a member function of `target`. If the target is a Referable
    // its destruction silences the subscription. The handle removes exactly
    // this subscription.
    template <class C, class M>
    Handle Add(C* target, M method) {
        static_assert(sizeof(M) <= sizeof(Entry::method), "member pointer too large");
        Entry e;
        e.invoke = &CallMember<C, M>;
        e.target = static_cast<void*>(target);
        std::memcpy(e.method, &method, sizeof(M));
        e.methodSize = sizeof(M);
        if constexpr (std::is_base_of_v<Referable, C>) {
            e.owner = target;
            e.life = target->Life();
        }
        return Push(std::move(e));
    }

    // The same, with the method fixed at compile time: event.Add<&C::M>(this).
    // One indirect call per raise instead of two (for hot events).
    template <auto Method, class C>
    Handle Add(C* target) {
        Entry e;
        e.invoke = &CallFixed<C, Method>;
        e.target = static_cast<void*>(target);
        if constexpr (std::is_base_of_v<Referable, C>) {
            e.owner = target;
            e.life = target->Life();
        }
        return Push(std::move(e));
    }
    template <auto Method, class C>
    void Remove(C* target) {
        if (!m_list) return;
        const void* t = static_cast<void*>(target);
        const auto& entries = m_list->entries;
        for (size_t i = entries.size(); i-- > 0;) {
            if (entries[i].target == t && entries[i].invoke == &CallFixed<C, Method>) {
                auto& list = Mutable();
                list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Removes the last subscription of this member function on this target.
    template <class C, class M>
    void Remove(C* target, M method) {
        if (!m_list) return;
        const void* t = static_cast<void*>(target);
        const auto& entries = m_list->entries;
        for (size_t i = entries.size(); i-- > 0;) {
            const Entry& e = entries[i];
            if (e.target == t && e.methodSize == sizeof(M) && std::memcmp(e.method, &method, sizeof(M)) == 0) {
                auto& list = Mutable();
                list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Subscribes any callable; `owner` (optional) silences it when destroyed.
    Handle Add(std::function<void(Args...)> fn, const Referable* owner = nullptr) {
        Entry e;
        e.invoke = &CallFunction;
        e.function = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        if (owner) {
            e.owner = owner;
            e.life = owner->Life();
        }
        return Push(std::move(e));
    }

    void Remove(Handle handle) {
        if (!m_list || handle == 0) return;
        const auto& entries = m_list->entries;
        for (size_t i = entries.size(); i-- > 0;) {
            if (entries[i].handle == handle) {
                auto& list = Mutable();
                list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    void Clear() {
        Release(m_list);
        m_list = nullptr;
    }

    // Names the event for the trace of its raises (registration does it).
    void SetTraceName(const EventTraceName* name) { m_traceName = name; }

    // Made on first use; the event clears it as it goes.
    const std::shared_ptr<EventLifeline>& Lifeline() {
        if (!m_lifeline) {
            m_lifeline = std::make_shared<EventLifeline>();
            m_lifeline->event = this;
            m_lifeline->remove = [](void* event, uint64_t handle) { static_cast<Event*>(event)->Remove(handle); };
        }
        return m_lifeline;
    }

    size_t Count() const { return m_list ? m_list->entries.size() : 0; }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) const {
        if (m_traceName && Detail::traceEventRaise) [[unlikely]]
            Detail::traceEventRaise(*m_traceName);
        List* list = m_list;
        if (!list) return;
        ++list->pins;
        for (const Entry& e : list->entries) {
            if (e.life && !e.life->alive) continue;
            GuardCallback(e.owner, "event handler", [&] { e.invoke(e, args...); });
        }
        Release(list);
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        void (*invoke)(const Entry&, Args...) = nullptr;
        void* target = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        size_t methodSize = 0;
        Handle handle = 0;
        const Referable* owner = nullptr;
        std::shared_ptr<LifeToken> life;
        std::shared_ptr<std::function<void(Args...)>> function;
        struct Tally {
            Tally() { g_liveSubscriptions.fetch_add(1, std::memory_order_relaxed); }
            Tally(const Tally&) : Tally() {}
            Tally& operator=(const Tally&) { return *this; }
            ~Tally() { g_liveSubscriptions.fetch_sub(1, std::memory_order_relaxed); }
        } tally;
    };
    // Shared by the event and any raise in progress; copied on write while pinned.
    struct List {
        std::vector<Entry> entries;
        int pins = 1;
    };

    template <class C, class M>
    static void CallMember(const Entry& e, Args... args) {
        M m;
        std::memcpy(&m, e.method, sizeof(M));
        (static_cast<C*>(e.target)->*m)(args...);
    }
    template <class C, auto Method>
    static void CallFixed(const Entry& e, Args... args) {
        (static_cast<C*>(e.target)->*Method)(args...);
    }
    static void CallFunction(const Entry& e, Args... args) { (*e.function)(args...); }

    Handle Push(Entry e) {
        const Handle handle = e.handle = ++m_nextHandle;
        Mutable().entries.push_back(std::move(e));
        return handle;
    }
    static void Release(List* list) {
        if (list && --list->pins == 0) delete list;
    }
    List& Mutable() {
        if (!m_list) {
            m_list = new List;
        } else if (m_list->pins > 1) {
            List* copy = new List{m_list->entries, 1};
            Release(m_list);
            m_list = copy;
        }
        return *m_list;
    }

    List* m_list = nullptr;
    Handle m_nextHandle = 0;
    const EventTraceName* m_traceName = nullptr;
    std::shared_ptr<EventLifeline> m_lifeline;
};

} // namespace Engine
