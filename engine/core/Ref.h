// Weak handles: every reference from one component to another object,
// component, asset or manager Instance is a Ref<T>. A Ref knows when its
// target is gone; using a dead or unset Ref throws MissingReferenceError,
// which the engine catches at the callback boundary and logs.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class World;

class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shared between a target and every Ref to it; outlives the target.
struct LifeToken {
    bool alive = true;
    // Set only on the stand-in tokens a manager's Instance hands out while it
    // has no live manager: the error then says which Instance and why.
    const char* whyDead = nullptr;
};

std::string DemangledName(const std::type_info& type);
std::string DemangledName(const char* mangled);

// Anything a Ref can point at: scene objects, transforms, components, assets.
class Referable {
public:
    Referable() : m_life(std::make_shared<LifeToken>()) {}
    virtual ~Referable() { m_life->alive = false; }
    Referable(const Referable&) = delete;
    Referable& operator=(const Referable&) = delete;

    const std::shared_ptr<LifeToken>& Life() const { return m_life; }
    bool IsAlive() const { return m_life->alive; }

protected:
    friend class World;
    // Dead to every Ref from now on, though the memory is released later.
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<LifeToken> m_life;
};

[[noreturn]] void ThrowMissingReference(const std::type_info& type, const LifeToken* life);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // T must be (or be reachable by dynamic_cast from) a Referable.
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    Ref(T* target, std::shared_ptr<LifeToken> life) : m_ptr(target), m_life(std::move(life)) {}

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_ptr(other.TryGet()), m_life(other.TryGet() ? other.Life() : nullptr) {}

    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_life.reset();
        if (!target) return;
        if constexpr (std::is_base_of_v<Referable, T>) {
            m_life = static_cast<const Referable*>(target)->Life();
        } else {
            const auto* r = dynamic_cast<const Referable*>(target);
            if (!r) {
                m_ptr = nullptr;
                return;
            }
            m_life = r->Life();
        }
    }

    // The target, or a MissingReferenceError when unset or destroyed.
    T* Get() const {
        if (!m_ptr || !m_life->alive) ThrowMissingReference(typeid(T), m_life.get());
        return m_ptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // The target, or nullptr: for engine code that handles absence itself.
    T* TryGet() const noexcept { return (m_ptr && m_life->alive) ? m_ptr : nullptr; }
    bool IsValid() const noexcept { return TryGet() != nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }
    bool WasSet() const noexcept { return m_life != nullptr; }
    const std::shared_ptr<LifeToken>& Life() const noexcept { return m_life; }

    // A handle to the same target seen as U, or an empty one.
    template <class U>
    Ref<U> As() const {
        T* p = TryGet();
        if (!p) return {};
        U* u = dynamic_cast<U*>(p);
        return u ? Ref<U>(u, m_life) : Ref<U>();
    }

    // Identity: two handles are equal when they name the same live target,
    // and a dead handle equals an empty one.
    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.TryGet() == b.TryGet(); }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a.IsValid(); }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.TryGet() == b; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeToken> m_life;
};

// Reports an exception that escaped a callback: names the owner (a component
// or any Referable) and the callback, at error level. The frame goes on.
void ReportCallbackError(const Referable* owner, const char* callback, const std::exception& error);
void ReportCallbackError(const Referable* owner, const char* callback);

// Runs a designer or game callback (a hook, an event handler, a wired call,
// a routine): whatever it throws, a missing reference or anything else, is
// reported naming `owner` and `callback`, and goes no further. False when
// it threw.
template <class Call>
bool GuardCallback(const Referable* owner, const char* callback, Call&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        ReportCallbackError(owner, callback, error);
    } catch (...) {
        ReportCallbackError(owner, callback);
    }
    return false;
}

} // namespace Engine
