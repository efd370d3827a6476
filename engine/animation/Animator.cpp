#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

NODRETH_COMPONENT(Engine::Animator) {
    type.Field("controller", &Engine::Animator::controller);
    type.Field("speed", &Engine::Animator::speed);
    type.Field("applyRootMotion", &Engine::Animator::applyRootMotion);
    type.Method("SetTrigger", static_cast<void (Engine::Animator::*)(std::string_view)>(&Engine::Animator::SetTrigger));
    type.Method("ResetTrigger", static_cast<void (Engine::Animator::*)(std::string_view)>(&Engine::Animator::ResetTrigger));
}

namespace Engine {

int32_t Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// ---- Binding and parameters ----------------------------------------------------

void Animator::Bind() {
    const AnimatorController* current = controller.TryGet();
    if (current == m_bound && (!current || (m_boundLife && m_boundLife->alive))) return;
    Rebind();
}

void Animator::Rebind() {
    const AnimatorController* current = controller.TryGet();
    m_bound = current;
    m_boundLife = current ? controller.Life() : nullptr;
    m_values.clear();
    m_state = -1;
    m_time = m_elapsed = 0.0;
    if (!current) return;
    m_values.reserve(current->parameters.size());
    for (const AnimatorParameter& p : current->parameters)
        m_values.push_back(Value{p.id, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    if (!current->states.empty()) EnterState(current->defaultState, 0.0);
}

Animator::Value* Animator::FindValue(int32_t id, std::string_view name, const char* use) {
    Bind();
    if (!m_bound) {
        if (!m_warnedNoController) Log::Warning("Animator " + Describe() + " has no controller");
        m_warnedNoController = true;
        return nullptr;
    }
    for (Value& v : m_values)
        if (v.id == id) return &v;
    const std::string shown = name.empty() ? "with identifier " + std::to_string(id) : "\"" + std::string(name) + "\"";
    Log::Warning(std::string(use) + ": animator " + Describe() + " has no parameter " + shown);
    return nullptr;
}

namespace {
bool IsBoolean(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }

void WarnKind(const char* use, const Animator& a, std::string_view name, int32_t id, AnimatorParameterType type) {
    const std::string shown = name.empty() ? "with identifier " + std::to_string(id) : "\"" + std::string(name) + "\"";
    Log::Warning(std::string(use) + ": parameter " + shown + " of animator " + a.Describe() + " is a " + ToString(type));
}
} // namespace

void Animator::SetBool(int32_t id, bool value, std::string_view name) {
    Value* v = FindValue(id, name, "SetBool");
    if (!v) return;
    if (!IsBoolean(v->type)) return WarnKind("SetBool", *this, name, id, v->type);
    v->b = value;
}

bool Animator::GetBool(int32_t id, std::string_view name) {
    Value* v = FindValue(id, name, "GetBool");
    if (!v) return false;
    if (!IsBoolean(v->type)) {
        WarnKind("GetBool", *this, name, id, v->type);
        return false;
    }
    return v->b;
}

void Animator::SetFloat(int32_t id, float value, std::string_view name) {
    Value* v = FindValue(id, name, "SetFloat");
    if (!v) return;
    if (v->type != AnimatorParameterType::Float) return WarnKind("SetFloat", *this, name, id, v->type);
    v->f = value;
}

float Animator::GetFloat(int32_t id, std::string_view name) {
    Value* v = FindValue(id, name, "GetFloat");
    if (!v) return 0.0f;
    if (v->type != AnimatorParameterType::Float) {
        WarnKind("GetFloat", *this, name, id, v->type);
        return 0.0f;
    }
    return v->f;
}

void Animator::SetInteger(int32_t id, int32_t value, std::string_view name) {
    Value* v = FindValue(id, name, "SetInteger");
    if (!v) return;
    if (v->type != AnimatorParameterType::Int) return WarnKind("SetInteger", *this, name, id, v->type);
    v->i = value;
}

int32_t Animator::GetInteger(int32_t id, std::string_view name) {
    Value* v = FindValue(id, name, "GetInteger");
    if (!v) return 0;
    if (v->type != AnimatorParameterType::Int) {
        WarnKind("GetInteger", *this, name, id, v->type);
        return 0;
    }
    return v->i;
}

// ---- States ------------------------------------------------------------------------

void Animator::Play(std::string_view state, float normalizedTime) {
    Bind();
    if (!m_bound) {
        if (!m_warnedNoController) Log::Warning("Animator " + Describe() + " has no controller");
        m_warnedNoController = true;
        return;
    }
    const int index = m_bound->FindState(state);
    if (index < 0) {
        Log::Warning("Play: animator " + Describe() + " has no state \"" + std::string(state) + "\"");
        return;
    }
    const double length = m_bound->states[static_cast<size_t>(index)].length;
    EnterState(index, std::max(0.0f, normalizedTime) * length);
}

std::string_view Animator::CurrentState() {
    Bind();
    if (!m_bound || m_state < 0) return {};
    return m_bound->states[static_cast<size_t>(m_state)].name;
}

float Animator::NormalizedTime() {
    Bind();
    if (!m_bound || m_state < 0) return 0.0f;
    return static_cast<float>(m_elapsed / m_bound->states[static_cast<size_t>(m_state)].length);
}

void Animator::EnterState(int state, double time) {
    const AnimatorState& s = m_bound->states[static_cast<size_t>(state)];
    m_state = state;
    m_elapsed = time;
    m_time = s.loop ? std::fmod(time, static_cast<double>(s.length)) : time;
    ++m_stateGeneration;
    if (Trace::Enabled()) Trace::Emit("animation", {{"object", Object().Path()}, {"state", s.name}});
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (t.hasExitTime) {
        const double length = m_bound->states[static_cast<size_t>(m_state)].length;
        if (m_elapsed / length + 1e-6 < t.exitTime) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = m_values[static_cast<size_t>(c.parameter)];
        const float number = v.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::If: holds = v.b; break;
        case ConditionMode::IfNot: holds = !v.b; break;
        case ConditionMode::Greater: holds = number > c.threshold; break;
        case ConditionMode::Less: holds = number < c.threshold; break;
        case ConditionMode::Equals: holds = v.i == static_cast<int32_t>(std::lround(c.threshold)); break;
        case ConditionMode::NotEqual: holds = v.i != static_cast<int32_t>(std::lround(c.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::TakeTransitions() {
    const AnimatorTransition* taken = nullptr;
    for (const AnimatorTransition& t : m_bound->transitions) {
        if (t.from != AnimatorTransition::AnyState) continue;
        if (t.to == m_state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken) {
        for (const AnimatorTransition& t : m_bound->transitions) {
            if (t.from != m_state) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return;
    for (const AnimatorCondition& c : taken->conditions) {
        Value& v = m_values[static_cast<size_t>(c.parameter)];
        if (v.type == AnimatorParameterType::Trigger) v.b = false; // consumed
    }
    EnterState(taken->to, 0.0);
}

// ---- The update ------------------------------------------------------------------------

// The scaled frame time of this animator's own world (Time::DeltaTime() reads the current one).
void Animator::OnFrame() { Advance(GetWorld().GetClock().deltaTime); }

void Animator::Advance(float deltaTime) {
    m_deltaPosition = Vector3(0.0f);
    m_deltaRotation = Math::Identity();
    Bind();
    if (!m_bound || m_state < 0) return;
    TakeTransitions();

    const uint32_t generation = m_stateGeneration;
    const AnimatorState& state = m_bound->states[static_cast<size_t>(m_state)];
    const double seconds = static_cast<double>(deltaTime) * std::max(0.0f, speed) * state.speed;
    if (!(seconds > 0.0)) return;
    const double length = state.length;
    // Copied: an event handler may drop the controller asset under us.
    const Vector3 velocity = state.velocity;
    const float turnRate = state.turnRate;
    const bool loop = state.loop;
    auto stillHere = [&] { return generation == m_stateGeneration && m_boundLife && m_boundLife->alive; };

    if (loop) {
        double remaining = seconds;
        // Frame times are bounded, so this runs a few times at most; the cap
        // only guards a clip far shorter than a frame.
        for (int loops = 0; remaining > 0.0 && stillHere() && loops < 1000; ++loops) {
            const double from = m_time;
            const double toEnd = length - m_time;
            if (remaining < toEnd) {
                m_time += remaining;
                m_elapsed += remaining;
                remaining = 0.0;
                FireEvents(state, from, m_time, false);
            } else {
                m_time = 0.0;
                m_elapsed += toEnd;
                remaining -= toEnd;
                FireEvents(state, from, length, true);
            }
        }
    } else {
        const double from = m_time;
        m_time += seconds;
        m_elapsed += seconds;
        if (from < length) FireEvents(state, from, std::min(m_time, length), m_time >= length);
    }
    MoveRoot(velocity, turnRate, seconds);
}

void Animator::FireEvents(const AnimatorState& state, double from, double to, bool includeEnd) {
    if (state.events.empty()) return;
    const uint32_t generation = m_stateGeneration;
    for (const AnimationEvent& e : state.events) {
        const double t = e.time;
        if (t < from) continue;
        if (t > to || (t == to && !includeEnd)) break;
        FireEvent(state, e);
        if (generation != m_stateGeneration || !m_boundLife || !m_boundLife->alive) return;
    }
}

void Animator::FireEvent(const AnimatorState& liveState, const AnimationEvent& liveEvent) {
    // Copies: a handler may drop the controller asset while others are still to be called.
    const AnimationEvent event = liveEvent;
    const std::string stateName = liveState.name;
    // A handler may add components: walk a snapshot of handles.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : Object().Components()) {
        const TypeInfo* type = c->Type();
        if (type && type->FindMethod(event.function)) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
        if (std::find(m_warnedNoReceiver.begin(), m_warnedNoReceiver.end(), event.function) == m_warnedNoReceiver.end()) {
            Log::Warning("Animation event \"" + event.function + "\" of state \"" + stateName + "\" on " + Describe() +
                         " has no receiver");
            m_warnedNoReceiver.push_back(event.function);
        }
        return;
    }
    for (const Ref<Component>& handle : receivers) {
        Component* c = handle.TryGet();
        if (!c) continue;
        const MethodInfo* method = c->Type()->FindMethod(event.function);
        Argument argument = event.argument;
        if (method->arg == ArgKind::None) {
            argument = Argument::None();
        } else if (event.argument.kind == ArgKind::None) {
            argument.kind = method->arg; // no argument given: the kind's zero value
        } else if (method->arg == ArgKind::Float && event.argument.kind == ArgKind::Int) {
            argument = Argument::Float(static_cast<float>(event.argument.i));
        } else if (method->arg != event.argument.kind) {
            Log::Warning("Animation event \"" + event.function + "\" of state \"" + stateName + "\" gives a " +
                         ToString(event.argument.kind) + " but " + c->Describe() + " takes a " + ToString(method->arg));
            continue;
        }
        c->Guard(event.function.c_str(), [&] { method->invoke(*c, argument); });
    }
}

void Animator::MoveRoot(Vector3 velocity, float turnRate, double seconds) {
    const float dt = static_cast<float>(seconds);
    if (velocity == Vector3(0.0f) && turnRate == 0.0f) return;
    Transform& transform = GetTransform();
    m_deltaPosition = transform.Rotation() * (velocity * dt);
    m_deltaRotation = Math::AngleAxis(turnRate * dt, Math::Up);
    if (!applyRootMotion) return;
    if (auto receiver = Object().FindComponent<RootMotionReceiver>()) {
        Guard("OnAnimatorMove", [&] { receiver->OnAnimatorMove(*this, m_deltaPosition, m_deltaRotation); });
        return;
    }
    transform.SetPositionAndRotation(transform.Position() + m_deltaPosition, m_deltaRotation * transform.Rotation());
}

} // namespace Engine
