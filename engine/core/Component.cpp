/*
 * Carries out the parts of a component that need its object, its world or its registered type.
 * Enabling is passed to the owning object, routines and deferred calls to the world's Scheduler.
 * Deferred methods named by string or by member pointer both end in ScheduleCall, which decides
 * whether the method can be called. ReportCallbackError logs exceptions from callbacks, using
 * Describe to name a component.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_object->GetTransform(); }
World& Component::GetWorld() const { return m_object->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_object->UpdateLive(*this);
}

// Not the same as Enabled(): a component whose own flag is on still reads false here while its
// object is inactive.
bool Component::IsActiveAndEnabled() const { return m_live; }

std::string Component::TypeName() const { return m_type ? m_type->name : DemangledName(typeid(*this)); }

std::string Component::Describe() const { return m_object->Path() + " (" + TypeName() + ")"; }

void Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return;
    // Only the object's state counts, so a disabled component in an active object may still start
    // routines.
    if (!m_object->ActiveInHierarchy() || m_destroying) {
        Log::Warning("cannot start a routine on " + Describe() + ": its object is inactive");
        return;
    }
    GetWorld().GetScheduler().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (!m_routines.empty()) GetWorld().GetScheduler().StopAll(*this);
}

void Component::CallLater(std::string_view method, float delay) { CallRepeating(method, delay, 0.0f); }

void Component::CallRepeating(std::string_view method, float delay, float period) {
    if (period < 0.0f) return;
    ScheduleCall(m_type ? m_type->FindMethod(method) : nullptr, method, delay, period);
}

void Component::CallRepeating(Detail::DeferredMethod& method, float delay, float period) {
    if (period < 0.0f) return;
    // One record serves every component that names this method, so it is looked up again when the
    // asking type changes. A failed lookup is not kept either, and the next call tries again.
    if (method.foundFor != m_type || !method.found) {
        method.foundFor = m_type;
        method.found = m_type ? m_type->FindMethod(*method.memberType, method.member) : nullptr;
    }
    if (method.found) ScheduleCall(method.found, method.found->name, delay, period);
    else ScheduleCall(nullptr, DemangledName(*method.memberType), delay, period);
}

void Component::ScheduleCall(const MethodInfo* method, std::string_view name, float delay, float period) {
    if (!method || method->arg != ArgKind::None) {
        Log::Error("cannot call '" + std::string(name) + "' later on " + Describe() +
                   ": no registered method of that name without arguments");
        return;
    }
    GetWorld().GetScheduler().AddCall(*this, *method, delay, period);
}

namespace Detail {
// Enlist runs while statics are being initialised, in no fixed order between source files; a local
// static exists by its first use.
std::vector<const DeferredMethod*>& DeferredMethods() {
    static std::vector<const DeferredMethod*> methods;
    return methods;
}
bool Enlist(const DeferredMethod& method) {
    DeferredMethods().push_back(&method);
    return true;
}
} // namespace Detail

void Component::CancelCalls() { ++m_callGeneration; }

void ReportCallbackError(const Referable* owner, const char* callback, const std::exception& error) {
    // An engine callback with no owner (a service's queued notification) names itself alone.
    if (!owner) {
        Log::Error(std::string(callback) + " failed: " + error.what());
        return;
    }
    // Stays as the name when the owner is neither a component nor a scene object.
    std::string who = "an object";
    if (const auto* c = dynamic_cast<const Component*>(owner)) who = c->Describe();
    else if (const auto* o = dynamic_cast<const SceneObject*>(owner)) who = o->Path();
    Log::Error(std::string(callback) + " of " + who + " failed: " + error.what());
}

// For a caught value that is no std::exception and so has no message to log.
void ReportCallbackError(const Referable* owner, const char* callback) {
    ReportCallbackError(owner, callback, std::runtime_error("unknown exception"));
}

} // namespace Engine
