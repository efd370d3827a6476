// The event subscriptions a component holds, left in one go. As a member
//   Engine::Subscriptions m_subscriptions{this};
// it leaves every event it joined when its component is disabled, so that
// OnEnabled subscribes and OnDisabled need not undo it by hand:
//   m_subscriptions.Add<&InteractableHud::OnCanInteract>(RayToInteract::OnInteractionNew, this);
// Made without an owner it leaves only when it goes (or on Clear), for a
// subscription kept for the component's whole life. An event that goes
// first is simply skipped: nothing dangles either way.
#pragma once

#include "engine/core/Event.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class Component;

class Subscriptions {
public:
    Subscriptions() = default;
    explicit Subscriptions(Component* owner);
    ~Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    // event.Add<&C::Method>(target), left with the others.
    template <auto Method, class E, class C>
    void Add(E& event, C* target) {
        Keep(event, event.template Add<Method>(target));
    }
    // event.Add(target, method)
    template <class E, class C, class M>
    void Add(E& event, C* target, M method) {
        Keep(event, event.Add(target, method));
    }

    // Leaves every event joined so far.
    void Clear();
    size_t Count() const { return m_held.size(); }

private:
    friend class Component;
    struct Held {
        std::shared_ptr<EventLifeline> event;
        uint64_t handle;
    };
    template <class E>
    void Keep(E& event, uint64_t handle) {
        m_held.push_back({event.Lifeline(), handle});
    }

    std::vector<Held> m_held;
    Component* m_owner = nullptr;
    Subscriptions* m_next = nullptr; // the owner's other Subscriptions members
};

} // namespace Engine
