// The base of every gameplay and engine component.
//
// Lifecycle of a component (each hook runs on the main thread):
//   OnCreated      once, when the component first sits in an object that is
//                  active in the hierarchy (at once when added to one, or
//                  when its object is activated later)
//   OnEnabled      each time it becomes enabled in an active object
//   OnFirstFrame   once, before its first OnFrame, only while enabled
//   OnFrame        every frame while enabled in an active object
//   OnAnimated     every frame, after every component's OnFrame, so after
//                  every animator has posed its bones: where game code
//                  turns a bone its own way (a stare, a held head turn)
//   OnLateFrame    every frame, after every component's OnFrame
//   OnPhysicsStep  every fixed physics step (0.02 s of scaled time)
//   OnDisabled     when disabled, when its object leaves the hierarchy's
//                  active set, and before it is destroyed
//   OnDestroyed    once, when its object or it is destroyed
// plus notifications that the physics, render and UI layers deliver:
// trigger and collision contacts, became visible / invisible, and pointers.
//
// One frame (World::Step), in this order; the steps carry these numbers in
// World::Step and WorldService, and a test pins the order:
//   1. the clock advances (scaled time = frame time x time scale)
//   2. physics steps due (fixed 0.02 s, at most a bounded number per frame),
//      each: OnPhysicsStep of every component, then the simulation, then
//      its trigger and collision contacts
//   3. queued service notifications (ads, remote settings)
//   4. audio advance (sources move on by the frame's real time)
//   5. navigation-mesh install (a mesh built in the background since the
//      scene loaded)
//   6. pointer notifications (UI); a component about to hear its first one
//      gets its OnFirstFrame just before, so none hears a pointer first
//   7. OnFirstFrame of components that have not had it
//   8. OnFrame (type by type, in the order each type first became enabled;
//      within a type, in the order its components were enabled; the same
//      for OnAnimated, OnLateFrame and OnPhysicsStep); every Animator poses
//      its bones here, wherever it sits in the scene
//   9. OnAnimated: bone overrides, after every animator of the frame, so
//      the order of objects in a scene file cannot undo them
//  10. deferred calls that are due
//  11. timed routines that are due
//  12. OnLateFrame
//  13. visibility of renderers (became visible / invisible)
//  14. render (windowed runs only)
//  15. destruction of what was destroyed during the frame
//  16. after the frame: a scene load finishing swaps scenes here, so the
//      new scene's components start with step 1 of the next frame
//
// Deactivating an object disables its components and stops their routines.
// Disabling a component stops its per-frame hooks; its routines and
// deferred calls go on. An exception that escapes a hook (such as a
// MissingReferenceError from a dead Ref) is logged at error level, naming
// the component and the hook, and the frame goes on.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Collision;
struct PointerEvent;

enum HookBits : uint8_t {
    HookFrame = 1 << 0,
    HookLateFrame = 1 << 1,
    HookPhysicsStep = 1 << 2,
    HookAnimated = 1 << 3,
    HookPointer = 1 << 4, // overrides a pointer notification: the UI routes presses to it
};

class Subscriptions;
struct MethodInfo;

namespace Detail {
// One method named by pointer for a deferred call, and the registered
// method it was last found as (for the type that asked).
struct DeferredMethod {
    const std::type_info* memberType = nullptr;
    const void* member = nullptr; // a `memberType` holding the pointer
    const TypeInfo* foundFor = nullptr;
    const MethodInfo* found = nullptr;
};
// Every method any code names for a deferred call, known from start-up:
// a test checks that each of them is registered.
std::vector<const DeferredMethod*>& DeferredMethods();
bool Enlist(const DeferredMethod& method);
template <auto Method>
struct DeferredMethodOf {
    static constexpr auto value = Method;
    static DeferredMethod& Get() {
        static DeferredMethod method{&typeid(Method), &value};
        return method;
    }
    static inline const bool enlisted = Enlist(Get());
};
} // namespace Detail

class Component : public Referable {
public:
    ~Component() override;

    SceneObject& Object() const { return *m_object; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Overrides one of the pointer hooks below (the UI layer asks).
    bool HandlesPointers() const { return (m_hooks & HookPointer) != 0; }

    // Registered type, or nullptr for a component type that never registered.
    const TypeInfo* Type() const { return m_type; }
    std::string TypeName() const;
    // "Player/Camera (Systems::FirstPerson::Scripts::PlayerControll)": for log lines.
    std::string Describe() const;

    template <class T>
    Ref<T> GetComponent() const;

    // ---- Timed routines --------------------------------------------------
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    int RunningRoutines() const { return static_cast<int>(m_routines.size()); }

    // ---- Deferred calls, by registered method name -----------------------
    // Once after `delay` seconds of scaled time.
    void CallLater(std::string_view method, float delay);
    // First after `delay`, then every `period` seconds; a period of 0 calls
    // once and a negative period schedules nothing.
    void CallRepeating(std::string_view method, float delay, float period);
    // The same, naming the registered method by itself rather than by its
    // name, so that a misspelling cannot build: CallLater<&ReactionNote::ReactWithDealy>(m_delay).
    // The string form stays for names that come from data.
    template <auto Method>
    void CallLater(float delay) {
        CallRepeating<Method>(delay, 0.0f);
    }
    template <auto Method>
    void CallRepeating(float delay, float period) {
        static_assert(std::is_member_function_pointer_v<decltype(Method)>, "CallLater<&Type::Method>: a member function?");
        (void)Detail::DeferredMethodOf<Method>::enlisted;
        CallRepeating(Detail::DeferredMethodOf<Method>::Get(), delay, period);
    }
    // Cancels every deferred call this component asked for.
    void CancelCalls();

    // ---- Lifecycle hooks (see the top of this file) ----------------------
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnAnimated() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDestroyed() {}

    virtual void OnTriggerEntered(Collider& /*other*/) {}
    virtual void OnTriggerExited(Collider& /*other*/) {}
    virtual void OnCollisionEntered(const Collision& /*collision*/) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
    virtual void OnPointerClick(const PointerEvent& /*event*/) {}
    virtual void OnDrag(const PointerEvent& /*event*/) {}
    virtual void OnEndDrag(const PointerEvent& /*event*/) {}

    // Runs `call` as the callback `name` of this component: an exception
    // that escapes it is logged, naming both, and swallowed.
    template <class F>
    void Guard(const char* name, F&& call) {
        GuardCallback(this, name, std::forward<F>(call));
    }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    friend class Scheduler;
    friend class Subscriptions;

    void LeaveSubscriptions();
    void CallRepeating(Detail::DeferredMethod& method, float delay, float period);
    void ScheduleCall(const MethodInfo* method, std::string_view name, float delay, float period);

    SceneObject* m_object = nullptr; // the owner; a component never outlives it
    const TypeInfo* m_type = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false;        // enabled in an active object: in the hook lists
    int32_t m_firstFrameSlot = -1; // its place in the world's first-frame queue, while queued
    bool m_destroying = false;
    uint8_t m_hooks = 0;
    int32_t m_hookIndex[4] = {-1, -1, -1, -1}; // slot in its type's bucket of each hook list
    int32_t m_hookBucket[4] = {-1, -1, -1, -1};
    uint32_t m_callGeneration = 0;
    std::vector<uint32_t> m_routines; // scheduler records
    Subscriptions* m_subscriptions = nullptr; // members left on disable (Subscriptions.h)
};

// Which per-frame hooks T overrides (so that the world only calls those).
template <class T>
constexpr uint8_t HookMaskOf() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= HookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= HookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) mask |= HookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimated), void (Component::*)()>) mask |= HookAnimated;
    using PointerHook = void (Component::*)(const PointerEvent&);
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), PointerHook> ||
                  !std::is_same_v<decltype(&T::OnPointerUp), PointerHook> ||
                  !std::is_same_v<decltype(&T::OnPointerClick), PointerHook> ||
                  !std::is_same_v<decltype(&T::OnDrag), PointerHook> ||
                  !std::is_same_v<decltype(&T::OnEndDrag), PointerHook>)
        mask |= HookPointer;
    return mask;
}

} // namespace Engine

#include "engine/core/SceneObject.h"

namespace Engine {
template <class T>
Ref<T> Component::GetComponent() const {
    return m_object->GetComponent<T>();
}
} // namespace Engine
