#include "engine/core/Subscriptions.h"

#include "engine/core/Component.h"

namespace Engine {

Subscriptions::Subscriptions(Component* owner) : m_owner(owner) {
    m_next = owner->m_subscriptions;
    owner->m_subscriptions = this;
}

Subscriptions::~Subscriptions() {
    Clear();
    // Members go before their component's base: the owner is still there.
    if (!m_owner) return;
    for (Subscriptions** link = &m_owner->m_subscriptions; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

void Subscriptions::Clear() {
    // Swapped out first: leaving may run code that subscribes again.
    std::vector<Held> held;
    held.swap(m_held);
    for (const Held& h : held)
        if (h.event->event) h.event->remove(h.event->event, h.handle);
}

void Component::LeaveSubscriptions() {
    for (Subscriptions* s = m_subscriptions; s; s = s->m_next) s->Clear();
}

} // namespace Engine
