/*
 * Drives an object's pose and motion from a controller asset, and registers the component for
 * reflection. Entry points such as Play and Advance call Bind first, which rebuilds parameter
 * values, clips and target transforms when the asset has changed, so m_values and m_clips keep the
 * order of the controller's own lists. Advance is the centre: it takes a transition, moves the
 * clocks, fires events, moves the object and writes the pose, in that order. Event handlers run in
 * the middle and may change state or drop the controller, so a generation counter and a life token
 * are checked after they return.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ModelInstance.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

NODRETH_COMPONENT(Engine::Animator) {
    type.Field("controller", &Engine::Animator::controller);
    type.Field("speed", &Engine::Animator::speed).Between(0, 100);
    type.Field("applyRootMotion", &Engine::Animator::applyRootMotion);
    // Root motion moves by speed x frame time: a runaway speed throws the body off the level.
    type.Method("SetTrigger", static_cast<void (Engine::Animator::*)(std::string_view)>(&Engine::Animator::SetTrigger));
    // The casts pick the overload that takes a name; the address of an overloaded method is
    // ambiguous without one. Play and Rebind have a single form and need none.
    type.Method("ResetTrigger", static_cast<void (Engine::Animator::*)(std::string_view)>(&Engine::Animator::ResetTrigger));
    type.Method("SetBool", static_cast<void (Engine::Animator::*)(std::string_view, bool)>(&Engine::Animator::SetBool));
    type.Method("SetFloat", static_cast<void (Engine::Animator::*)(std::string_view, float)>(&Engine::Animator::SetFloat));
    type.Method("SetInteger",
                static_cast<void (Engine::Animator::*)(std::string_view, int32_t)>(&Engine::Animator::SetInteger));
    type.Method("Play", &Engine::Animator::Play);
    type.Method("Rebind", &Engine::Animator::Rebind);
    // Every parameter of the controller by name, as it stands now.
    type.StateJson("parameters", [](Engine::Animator& a) {
        // Values are read through the getters, so asking for this state binds the animator if it
        // was not bound yet. Without a controller the result is an empty object.
        nlohmann::json out = nlohmann::json::object();
        const Engine::AnimatorController* c = a.controller.TryGet();
        if (!c) return out;
        for (const Engine::AnimatorParameter& p : c->parameters) {
            switch (p.type) {
            case Engine::AnimatorParameterType::Float: out[p.name] = a.GetFloat(p.id); break;
            case Engine::AnimatorParameterType::Int: out[p.name] = a.GetInteger(p.id); break;
            case Engine::AnimatorParameterType::Bool:
            case Engine::AnimatorParameterType::Trigger: out[p.name] = a.GetBool(p.id); break;
            }
        }
        return out;
    });
    // The name is copied into a std::string because CurrentState returns a view into the
    // controller asset.
    type.StateJson("currentState", [](Engine::Animator& a) { return nlohmann::json(std::string(a.CurrentState())); });
}

namespace Engine {

int32_t Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned: a signed char of 0x80 or more would be sign-extended and flip
    // the upper 24 bits too, giving another identifier for non-ASCII names. The product wraps
    // modulo 2^32. For "a" the result is 0xE40C292C, which is -468965076 as an int32_t.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// ---- Binding and parameters ----------------------------------------------------

void Animator::Bind() {
    const AnimatorController* current = controller.TryGet();
    // The pointer alone does not prove that it is the same asset, since a new controller can be
    // allocated where a destroyed one was; the life token tells them apart. With no controller
    // before and none now there is nothing to rebuild.
    if (current == m_bound && (!current || (m_boundLife && m_boundLife->alive))) return;
    Rebind();
}

// Everything derived from the old controller is cleared before the null check, so an animator
// whose controller was removed holds no stale index or clip. Values set by gameplay are lost here
// and start again from the defaults.
void Animator::Rebind() {
    const AnimatorController* current = controller.TryGet();
    m_bound = current;
    m_boundLife = current ? controller.Life() : nullptr;
    m_values.clear();
    m_state = -1;
    m_time = m_elapsed = 0.0;
    m_fromState = -1;
    m_clips.clear();
    m_targets.clear();
    if (!current) return;
    m_values.reserve(current->parameters.size());
    // One value per parameter, in the controller's order: a condition stores the parameter's index
    // and ConditionsHold uses it directly on m_values.
    for (const AnimatorParameter& p : current->parameters)
        m_values.push_back(Value{p.id, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    // Must come before EnterState, which wraps the time by the state's length, and that length is
    // settled while binding.
    BindClips();
    if (!current->states.empty()) EnterState(current->defaultState, 0.0);
}

// Binds first, so gameplay can set parameters before the animator's first frame. The search
// compares identifiers only; `name` and `use` serve the warning text. The pointer is into m_values
// and does not outlive the next Rebind.
Animator::Value* Animator::FindValue(int32_t id, std::string_view name, const char* use) {
    Bind();
    if (!m_bound) {
        // Reported once per animator, since gameplay may set parameters every frame. A missing
        // parameter, below, is reported on each call.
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
    Log::Warning(std::string(use) + ": parameter " + shown + " of animator " + a.Describe() + " is " + WithArticle(ToString(type)));
}
} // namespace

void Animator::SetBool(int32_t id, bool value, std::string_view name) {
    Value* v = FindValue(id, name, "SetBool");
    if (!v) return;
    // A value of the wrong kind is left untouched: SetBool on an Int parameter warns and changes
    // nothing.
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
    // Numbers are not converted between kinds: SetFloat on an Int parameter warns, even for a
    // whole value such as 2.0.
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
    m_fromState = -1; // a jump, not a transition: no cross-fade
    // Negative times count as the start. The normalised time becomes seconds: 0.5 on a clip of 3 s
    // enters at 1.5 s.
    EnterState(index, std::max(0.0f, normalizedTime) * Length(index));
}

std::string_view Animator::CurrentState() {
    Bind();
    if (!m_bound || m_state < 0) return {};
    return m_bound->states[static_cast<size_t>(m_state)].name;
}

float Animator::NormalizedTime() {
    Bind();
    if (!m_bound || m_state < 0) return 0.0f;
    // Uses the unwrapped clock, so a looping state goes past 1: 2.5 means halfway through the
    // third pass.
    return static_cast<float>(m_elapsed / Length(m_state));
}

void Animator::EnterState(int state, double time) {
    const AnimatorState& s = m_bound->states[static_cast<size_t>(state)];
    m_state = state;
    m_elapsed = time;
    // Only the clip time is wrapped. Entering a looping 2 s clip at 3.0 s gives m_time 1.0 and
    // m_elapsed 3.0, so NormalizedTime is 1.5. A clip that does not loop keeps 3.0 and counts as
    // finished, so its events do not fire.
    m_time = s.loop ? std::fmod(time, Length(state)) : time;
    // Bumped even when the same state is entered again, so that Advance and FireEvents notice a
    // restart that comparing m_state would miss.
    ++m_stateGeneration;
    if (Trace::Enabled(GetWorld())) Trace::Emit(GetWorld(), "animation", {{"object", Object().Path()}, {"state", s.name}});
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (t.hasExitTime) {
        // Measured on the unwrapped clock, so an exit time of 2.5 on a looping clip waits for two
        // and a half passes. The small tolerance covers the rounding of many added frame times,
        // which could otherwise delay an exit at 1.0 by a frame.
        if (m_elapsed / Length(m_state) + 1e-6 < t.exitTime) return false;
    }
    // All conditions must hold. An empty list holds at once, which leaves the exit time as the
    // only test.
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = m_values[static_cast<size_t>(c.parameter)];
        // Meaningful for Float and Int parameters only; the controller's reader allows no Greater
        // or Less on a Bool or Trigger.
        const float number = v.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::If: holds = v.b; break;
        case ConditionMode::IfNot: holds = !v.b; break;
        case ConditionMode::Greater: holds = number > c.threshold; break;
        case ConditionMode::Less: holds = number < c.threshold; break;
        // Equality is tested on integers, with the threshold rounded to the nearest: 2.6 compares
        // as 3.
        case ConditionMode::Equals: holds = v.i == static_cast<int32_t>(std::lround(c.threshold)); break;
        case ConditionMode::NotEqual: holds = v.i != static_cast<int32_t>(std::lround(c.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Picks the first transition that holds and stops, so the order in the controller is the priority.
// At most one is taken per call, even if the state it enters could be left at once.
void Animator::TakeTransitions() {
    const AnimatorTransition* taken = nullptr;
    for (const AnimatorTransition& t : m_bound->transitions) {
        if (t.from != AnimatorTransition::AnyState) continue;
        // Without this, a transition from any state whose Bool stays true would restart its own
        // target every frame.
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
    // Triggers are reset only by the transition taken. One that was tested by a transition that
    // did not hold stays set and can be used in a later frame.
    for (const AnimatorCondition& c : taken->conditions) {
        Value& v = m_values[static_cast<size_t>(c.parameter)];
        if (v.type == AnimatorParameterType::Trigger) v.b = false; // consumed
    }
    // The state and time to fade from are saved before EnterState overwrites them. There is room
    // for one outgoing state, so a transition taken during a fade replaces that fade. A duration
    // of 0 starts none and switches the pose at once.
    m_fromState = taken->duration > 0.0f ? m_state : -1;
    m_fromTime = m_time;
    m_fadeDuration = taken->duration;
    m_fadeElapsed = 0.0f;
    EnterState(taken->to, 0.0);
}

// ---- The update ------------------------------------------------------------------------

// The scaled frame time of this animator's own world (Time::DeltaTime() reads the current one).
void Animator::OnFrame() { Advance(GetWorld().GetClock().deltaTime); }

void Animator::Advance(float deltaTime) {
    // Cleared before any early return, so a frame without motion reports none instead of repeating
    // the last one.
    m_deltaPosition = Vector3(0.0f);
    m_deltaRotation = Math::Identity();
    Bind();
    if (!m_bound || m_state < 0) return;
    TakeTransitions();

    // Read after TakeTransitions, because entering a state there changes the counter. A later
    // difference then means that an event handler changed the state.
    const uint32_t generation = m_stateGeneration;
    const AnimatorState& state = m_bound->states[static_cast<size_t>(m_state)];
    // A negative playback speed counts as 0, so clips never run backwards. With a frame of 0.02 s,
    // speed 2 and state speed 0.5, the clip advances by 0.02 s.
    const double seconds = static_cast<double>(deltaTime) * std::max(0.0f, speed) * state.speed;
    // Written as a negation so that a NaN also ends up here. The pose is still applied, so a state
    // entered while frozen is shown.
    if (!(seconds > 0.0)) {
        ApplyPose();
        return;
    }
    const double length = Length(m_state);
    // Copied: an event handler may drop the controller asset under us.
    const Vector3 velocity = state.velocity;
    const float turnRate = state.turnRate;
    const bool loop = state.loop;
    const int playing = m_state;
    // If the clip has no usable root channel this stays false, and the state's velocity moves the
    // object instead.
    const bool clipMotion = state.rootMotionFromClip && m_clips[static_cast<size_t>(m_state)].root >= 0;
    Vector3 rootMotion(0.0f); // in the root node's parent frame
    // Must be asked before touching `state` after events have fired: the reference points into the
    // controller asset, which a handler may have released.
    auto stillHere = [&] { return generation == m_stateGeneration && m_boundLife && m_boundLife->alive; };
    // Motion is summed piece by piece so that a loop does not jump back. If a 1 s clip walks the
    // root from 0 to 2 and the frame goes from 0.9 over the end to 0.1, the pieces give 0.2 + 0.2
    // = 0.4, while the difference of the two ends would be -1.6.
    auto moved = [&](double from, double to) {
        if (clipMotion) rootMotion += RootPosition(playing, to) - RootPosition(playing, from);
    };

    // The pose faded from keeps running on its own clock.
    if (m_fromState >= 0) {
        // The fade runs on the scaled time, so a 0.2 s fade takes 0.4 s of game time at half speed
        // and waits while the clip is frozen.
        m_fadeElapsed += static_cast<float>(seconds);
        const double fromLength = Length(m_fromState);
        m_fromTime += seconds;
        if (m_bound->states[static_cast<size_t>(m_fromState)].loop) m_fromTime = std::fmod(m_fromTime, fromLength);
        if (m_fadeElapsed >= m_fadeDuration) m_fromState = -1;
    }

    // With length 1.0, time 0.9 and 0.3 s to spend, the first pass covers 0.9 to 1.0 and leaves
    // 0.2, and the second covers 0 to 0.2. Each pass fires its own events.
    if (loop) {
        double remaining = seconds;
        // At most: the rest of this pass, then part of one more. Whole passes
        // that fit in one frame (a clip far shorter than the frame, or a
        // runaway speed) go by without their events: a footstep a pass would
        // be a thousand sounds a frame.
        for (int pass = 0; remaining > 0.0 && stillHere() && pass < 2; ++pass) {
            const double from = m_time;
            const double toEnd = length - m_time;
            // Strictly less: landing exactly on the end counts as a wrap, so an event placed at
            // the end fires now and one at 0 fires when the next piece starts.
            if (remaining < toEnd) {
                // The clocks move before the events fire, so a handler reads the new time, and a
                // Play inside it is not overwritten afterwards.
                m_time += remaining;
                m_elapsed += remaining;
                remaining = 0.0;
                moved(from, m_time);
                FireEvents(state, from, m_time, false);
            } else {
                m_time = 0.0;
                m_elapsed += toEnd;
                remaining -= toEnd;
                moved(from, length);
                FireEvents(state, from, length, true);
                // For a 0.5 s clip with 1.3 s left, two whole passes (1.0 s) are added to
                // m_elapsed and 0.3 s remains for the last piece.
                if (remaining >= length) {
                    const double skipped = std::floor(remaining / length) * length;
                    m_elapsed += skipped;
                    remaining = std::max(0.0, remaining - skipped);
                }
            }
        }
        if (remaining > 0.0 && stillHere()) { // rounding left a sliver
            m_time = std::fmod(m_time + remaining, length);
            m_elapsed += remaining;
        }
    } else {
        const double from = m_time;
        m_time += seconds;
        m_elapsed += seconds;
        // Once the end has been passed nothing more fires, and the clip gives no more root motion.
        // m_time itself goes on past the length, which the clamp below hides from the events.
        if (from < length) {
            moved(from, std::min(m_time, length));
            FireEvents(state, from, std::min(m_time, length), m_time >= length);
        }
    }
    // The controller went away in a handler: its clips and states can no longer be used for motion
    // or pose.
    if (!m_boundLife || !m_boundLife->alive) return;
    Vector3 worldMotion(0.0f);
    if (clipMotion && playing < static_cast<int>(m_clips.size())) {
        // The root node's parent frame to the world's.
        const int target = m_clips[static_cast<size_t>(playing)].targets[static_cast<size_t>(m_clips[static_cast<size_t>(playing)].root)];
        const Transform* node = m_targets[static_cast<size_t>(target)].transform.TryGet();
        const Transform* frame = node && node->Parent() ? node->Parent() : &GetTransform();
        // A w of 0 makes this a direction: the frame's rotation and scale apply, but its position
        // does not.
        worldMotion = Vector3(frame->LocalToWorldMatrix() * Vector4(rootMotion, 0.0f));
    }
    // A null pointer selects the state's constant velocity. If a handler changed the state, the
    // motion copied from the state that played this frame is still applied.
    MoveRoot(velocity, turnRate, seconds, clipMotion ? &worldMotion : nullptr);
    ApplyPose();
}

// Fires the events in [from, to), and the one at `to` only with includeEnd. Consecutive pieces
// share their border, so an event at exactly 0.5 fires once, in the piece that starts there.
void Animator::FireEvents(const AnimatorState& state, double from, double to, bool includeEnd) {
    if (state.events.empty()) return;
    const uint32_t generation = m_stateGeneration;
    for (const AnimationEvent& e : state.events) {
        const double t = e.time;
        if (t < from) continue;
        // Stopping early relies on the events being sorted by time, which the controller's reader
        // does.
        if (t > to || (t == to && !includeEnd)) break;
        FireEvent(state, e);
        // The remaining events belong to a state that was left or restarted, or to an asset that
        // is gone.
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
        // A deferred-only step runs after its component's own delay, never from a timeline.
        const MethodInfo* method = type ? type->FindMethod(event.function) : nullptr;
        if (method && !method->deferredOnly) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
        // Warned once per function name for this animator; a looping clip would otherwise log on
        // every pass.
        if (std::find(m_warnedNoReceiver.begin(), m_warnedNoReceiver.end(), event.function) == m_warnedNoReceiver.end()) {
            Log::Warning("Animation event \"" + event.function + "\" of state \"" + stateName + "\" on " + Describe() +
                         " has no receiver");
            m_warnedNoReceiver.push_back(event.function);
        }
        return;
    }
    for (const Ref<Component>& handle : receivers) {
        Component* c = handle.TryGet();
        // An earlier receiver's handler may have destroyed this component.
        if (!c) continue;
        const MethodInfo* method = c->Type()->FindMethod(event.function);
        Argument argument = event.argument;
        // The method's declared kind decides. A method without a parameter drops the argument.
        if (method->arg == ArgKind::None) {
            argument = Argument::None();
        } else if (event.argument.kind == ArgKind::None) {
            argument.kind = method->arg; // no argument given: the kind's zero value
        } else if (method->arg == ArgKind::Float && event.argument.kind == ArgKind::Int) {
            // A whole number in the JSON reads as an Int, so 2 given to a Float method arrives as
            // 2.0. The other way is refused: 2.5 for an Int method only logs.
            argument = Argument::Float(static_cast<float>(event.argument.i));
        } else if (method->arg != event.argument.kind) {
            Log::Warning("Animation event \"" + event.function + "\" of state \"" + stateName + "\" gives a " +
                         ToString(event.argument.kind) + " but " + c->Describe() + " takes a " + ToString(method->arg));
            continue;
        }
        c->Guard(event.function.c_str(), [&] { method->invoke(*c, argument); });
    }
}

void Animator::MoveRoot(Vector3 velocity, float turnRate, double seconds, const Vector3* clipMotion) {
    const float dt = static_cast<float>(seconds);
    // Motion from the clip replaces the constant velocity, but the turn rate still applies.
    if (clipMotion) velocity = Vector3(0.0f);
    if (velocity == Vector3(0.0f) && turnRate == 0.0f && (!clipMotion || *clipMotion == Vector3(0.0f))) return;
    Transform& transform = GetTransform();
    // Velocity is in the object's own axes and is turned into the world's with the rotation before
    // this frame's turn. A velocity of (0, 0, 2) for 0.5 s is one unit along the object's z axis.
    // The deltas are stored before the applyRootMotion test so that they can be read when it is
    // off.
    m_deltaPosition = clipMotion ? *clipMotion : transform.Rotation() * (velocity * dt);
    m_deltaRotation = Math::AngleAxis(turnRate * dt, Math::Up);
    if (!applyRootMotion) return;
    if (auto receiver = Object().FindComponent<RootMotionReceiver>()) {
        Guard("OnAnimatorMove", [&] { receiver->OnAnimatorMove(*this, m_deltaPosition, m_deltaRotation); });
        return;
    }
    // Multiplying on the left turns about the world's up axis, however the object is tilted.
    transform.SetPositionAndRotation(transform.Position() + m_deltaPosition, m_deltaRotation * transform.Rotation());
}

// ---- Clips on the object's transforms ----------------------------------------------------

void Animator::BindClips() {
    m_clips.assign(m_bound->states.size(), BoundClip{});
    m_targets.clear();
    const ModelInstance* instance = Object().GetComponent<ModelInstance>().TryGet();
    const Model* model = instance ? instance->m_model.TryGet() : nullptr;
    for (size_t i = 0; i < m_bound->states.size(); ++i) {
        const AnimatorState& state = m_bound->states[i];
        BoundClip& bound = m_clips[i];
        // Set before the clip is looked up, so a state without a clip still has a length to run
        // its exit times and events on.
        bound.length = state.length;
        if (state.clip.empty()) continue;
        // The size test keeps a bare ".json" from counting as a file name.
        const bool file = state.clip.size() > 5 && state.clip.ends_with(".json");
        if (file) bound.clip = Assets::Of(Object().GetWorld()).Load<AnimationClip>(state.clip); // logs why when it cannot
        else if (model) {
            bound.clip = model->SharedAnimation(state.clip);
            if (!bound.clip)
                Log::Warning("Animator " + Describe() + ": state \"" + state.name + "\" plays clip \"" + state.clip +
                             "\", which model '" + model->Path() + "' does not have");
        }
        if (!bound.clip) continue;
        // A length written in the controller wins over the clip's own. A clip that reports 0 keeps
        // the state's value, because times are divided and wrapped by it.
        if (!state.lengthGiven && bound.clip->length > 0.0f) bound.length = bound.clip->length;
        size_t rootDepth = SIZE_MAX;
        for (size_t c = 0; c < bound.clip->channels.size(); ++c) {
            const AnimationChannel& channel = bound.clip->channels[c];
            Transform* t = channel.target.empty() ? &GetTransform() : GetTransform().Find(channel.target).TryGet();
            int index = -1;
            if (t) {
                // Targets are shared by all states, so one transform has one index and two states'
                // poses can be blended entry by entry.
                for (size_t k = 0; k < m_targets.size() && index < 0; ++k)
                    if (m_targets[k].transform.TryGet() == t) index = static_cast<int>(k);
                if (index < 0) {
                    // The local transform at the time of binding becomes the rest pose, used for
                    // whatever a state's clip does not animate.
                    m_targets.push_back({Ref<Transform>(t), t->LocalPosition(), t->LocalRotation(), t->LocalScale()});
                    index = static_cast<int>(m_targets.size()) - 1;
                }
            }
            // Pushed for unresolved channels too, as -1, so that targets stays parallel to the
            // clip's channels.
            bound.targets.push_back(index);
            // Root motion comes from the topmost moved node the clip has, never the object itself.
            const size_t depth = static_cast<size_t>(std::count(channel.target.begin(), channel.target.end(), '/'));
            // Depth is the number of slashes: "Hips" (0) wins over "Hips/Spine" (1). At equal
            // depth the first channel is kept.
            if (t && !channel.target.empty() && channel.path == ChannelPath::Position && depth < rootDepth) {
                rootDepth = depth;
                bound.root = static_cast<int>(c);
            }
        }
    }
    // SamplePose writes by target index and does not resize, so both buffers must match m_targets.
    m_pose.resize(m_targets.size());
    m_fromPose.resize(m_targets.size());
}

// Valid only for a state whose clip has a root channel; Advance checks this through clipMotion.
Vector3 Animator::RootPosition(int state, double time) const {
    const BoundClip& bound = m_clips[static_cast<size_t>(state)];
    return Vector3(bound.clip->channels[static_cast<size_t>(bound.root)].Sample(static_cast<float>(time)));
}

void Animator::SamplePose(int state, double time, std::vector<Pose>& pose) const {
    // Starts from the rest pose, so a bone moved by the previous state's clip returns when this
    // one has no channel for it.
    for (size_t k = 0; k < m_targets.size(); ++k) pose[k] = {m_targets[k].position, m_targets[k].rotation, m_targets[k].scale};
    const BoundClip& bound = m_clips[static_cast<size_t>(state)];
    if (!bound.clip) return;
    const auto t = static_cast<float>(time);
    const bool inPlace = m_bound->states[static_cast<size_t>(state)].rootMotionFromClip;
    for (size_t c = 0; c < bound.clip->channels.size(); ++c) {
        const int target = bound.targets[c];
        if (target < 0) continue;
        const AnimationChannel& channel = bound.clip->channels[c];
        Pose& p = pose[static_cast<size_t>(target)];
        const Vector4 v = channel.Sample(t);
        switch (channel.path) {
        case ChannelPath::Position:
            p.position = Vector3(v);
            // The object carries the ground motion; the root node keeps its start across the ground.
            if (inPlace && static_cast<int>(c) == bound.root) {
                // Otherwise the node would move across the ground inside the object while the
                // object covers the same distance.
                const Vector4 start = channel.Sample(channel.times.front());
                p.position.x = start.x;
                p.position.z = start.z;
            }
            break;
        case ChannelPath::Rotation: p.rotation = ToQuaternion(v); break;
        case ChannelPath::Scale: p.scale = Vector3(v); break;
        }
    }
}

float Animator::TransitionWeight() const {
    // No fade means full weight. During one, 0.05 s into a 0.2 s fade gives 0.25.
    if (m_fromState < 0 || m_fadeDuration <= 0.0f) return 1.0f;
    return std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
}

const AnimationClip* Animator::CurrentClip() {
    Bind();
    if (m_state < 0 || static_cast<size_t>(m_state) >= m_clips.size()) return nullptr;
    return m_clips[static_cast<size_t>(m_state)].clip.get();
}

void Animator::ApplyPose() {
    if (m_targets.empty() || m_state < 0) return;
    SamplePose(m_state, m_time, m_pose);
    if (m_fromState >= 0) {
        // Both poses are sampled in full over the same targets, so a bone that only one of the
        // clips moves blends towards or away from its rest pose.
        SamplePose(m_fromState, m_fromTime, m_fromPose);
        const float w = TransitionWeight();
        for (size_t k = 0; k < m_pose.size(); ++k) {
            m_pose[k].position = glm::mix(m_fromPose[k].position, m_pose[k].position, w);
            m_pose[k].rotation = glm::slerp(m_fromPose[k].rotation, m_pose[k].rotation, w);
            m_pose[k].scale = glm::mix(m_fromPose[k].scale, m_pose[k].scale, w);
        }
    }
    for (size_t k = 0; k < m_targets.size(); ++k) {
        Transform* t = m_targets[k].transform.TryGet();
        // The transform may have been destroyed since binding; its entry stays so that the indices
        // of the others hold.
        if (!t) continue;
        const Pose& p = m_pose[k];
        // Unchanged poses keep the transform's pose version, and with it every cache built on it.
        if (t->LocalPosition() != p.position) t->SetLocalPosition(p.position);
        if (t->LocalRotation() != p.rotation) t->SetLocalRotation(p.rotation);
        if (t->LocalScale() != p.scale) t->SetLocalScale(p.scale);
    }
}

} // namespace Engine
