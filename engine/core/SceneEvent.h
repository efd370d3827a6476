// SceneEvent: callbacks wired by level designers in scene data, plus
// listeners that code adds. Raising runs the wired calls in wiring order,
// then the code-added listeners in subscription order. Code can remove all
// of its own listeners and leave the wired ones (a UI button needs this).
// The float and bool variants pass a control's new value to wired calls
// that take an argument and have no fixed one.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// One call wired in scene data.
struct WiredCall {
    Ref<Referable> target; // a component, or a scene object for the built-in callables
    const MethodInfo* method = nullptr;
    bool hasFixedArgument = false;
    Argument fixed;
};

class SceneEventBase {
public:
    void AddWired(WiredCall call) { m_wired.push_back(std::move(call)); }
    const std::vector<WiredCall>& Wired() const { return m_wired; }
    void ClearWired() { m_wired.clear(); }
    // Names this event in the trace: the owning component and the field.
    void SetTraceName(const Referable* owner, std::string field) {
        m_owner = Ref<const Referable>(owner);
        m_field = std::move(field);
    }

protected:
    void TraceRaise() const;
    void RunWired(const Argument* dynamic) const;

private:
    std::vector<WiredCall> m_wired;
    Ref<const Referable> m_owner;
    std::string m_field;
};

template <class... A>
class SceneEventT : public SceneEventBase {
public:
    static_assert(sizeof...(A) <= 1, "a SceneEvent carries at most one argument");
    using Handle = typename Event<void(A...)>::Handle;

    Handle AddListener(std::function<void(A...)> listener, const Referable* owner = nullptr) {
        return m_listeners.Add(std::move(listener), owner);
    }
    template <class C, class M>
    void AddListener(C* target, M method) {
        m_listeners.Add(target, method);
    }
    void RemoveListener(Handle handle) { m_listeners.Remove(handle); }
    template <class C, class M>
    void RemoveListener(C* target, M method) {
        m_listeners.Remove(target, method);
    }
    // Removes every listener added by code; the wired calls stay.
    void RemoveAllListeners() { m_listeners.Clear(); }
    size_t ListenerCount() const { return m_listeners.Count(); }

    void Invoke(A... args) const {
        TraceRaise();
        if constexpr (sizeof...(A) == 0) {
            RunWired(nullptr);
        } else {
            const Argument value = ToArgument(args...);
            RunWired(&value);
        }
        m_listeners.Raise(args...);
    }
    void operator()(A... args) const { Invoke(args...); }

private:
    static Argument ToArgument(float v) { return Argument::Float(v); }
    static Argument ToArgument(bool v) { return Argument::Bool(v); }
    Event<void(A...)> m_listeners;
};

using SceneEvent = SceneEventT<>;
using SceneEventFloat = SceneEventT<float>;
using SceneEventBool = SceneEventT<bool>;

template <> struct ValueTypeTraits<SceneEvent> { static const ValueType& Get() { return Detail::Simple<SceneEvent>(ValueKind::SceneEvent); } };
template <> struct ValueTypeTraits<SceneEventFloat> { static const ValueType& Get() { return Detail::Simple<SceneEventFloat>(ValueKind::SceneEventFloat); } };
template <> struct ValueTypeTraits<SceneEventBool> { static const ValueType& Get() { return Detail::Simple<SceneEventBool>(ValueKind::SceneEventBool); } };

} // namespace Engine
