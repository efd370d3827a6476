/*
 * Turns a JSON document into an animation controller, or into a list of everything wrong with it.
 * Read runs a ControllerReader, which fills a separate controller: parameters first, then states,
 * then transitions, because the later ones refer to the earlier by name and store them as indices.
 * Helpers report a bad value by throwing with its path, and the reader catches that per item so
 * the rest is still checked. The target is replaced only when no problem was found, which lets the
 * animator use indices, lengths and sorted events without testing them again.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/Animator.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

NODRETH_ASSET(Engine::AnimatorController) {}

namespace Engine {

const char* ToString(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {

using nlohmann::json;

// Thrown inside Read with the JSON path of the bad value; caught at its end.
struct FormatError {
    // Built from member names and list positions, such as "/states/0/speed"; empty for the
    // document itself.
    std::string path;
    std::string what;
};

// Being noreturn lets callers such as ParameterType and Mode end in a failure without a return
// value.
[[noreturn]] void Fail(std::string path, std::string what) { throw FormatError{std::move(path), std::move(what)}; }

// The pointer is into the document and lives no longer than it. A member that is present but null
// is found, so `"clip": null` is reported as a wrong type instead of being treated as absent.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string RequireString(const json& object, const char* key, const std::string& path) {
    const json* v = Member(object, key);
    // A missing member is reported at its object's path, a bad one at the member's own path.
    if (!v) Fail(path, std::string("missing \"") + key + "\"");
    if (!v->is_string() || v->get<std::string>().empty()) Fail(path + "/" + key, "expected a non-empty string");
    return v->get<std::string>();
}

float OptionalFloat(const json& object, const char* key, float fallback, const std::string& path) {
    const json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(path + "/" + key, "expected a number");
    const float f = v->get<float>();
    // A number such as 1e39 is valid JSON and fits a double, but is beyond the range of a float.
    if (!std::isfinite(f)) Fail(path + "/" + key, "expected a finite number");
    return f;
}

bool OptionalBool(const json& object, const char* key, bool fallback, const std::string& path) {
    const json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(path + "/" + key, "expected true or false");
    return v->get<bool>();
}

const json& RequireArray(const json& object, const char* key, const std::string& path, bool required) {
    // Static because the function returns a reference: an absent optional list needs an empty one
    // that outlives the call.
    static const json empty = json::array();
    const json* v = Member(object, key);
    if (!v) {
        if (required) Fail(path, std::string("missing \"") + key + "\"");
        return empty;
    }
    if (!v->is_array()) Fail(path + "/" + key, "expected a list");
    return *v;
}

void RequireObject(const json& v, const std::string& path) {
    if (!v.is_object()) Fail(path, "expected an object");
}

AnimatorParameterType ParameterType(const json& object, const std::string& path) {
    // Type names are matched exactly, including case.
    const std::string t = RequireString(object, "type", path);
    if (t == "Float") return AnimatorParameterType::Float;
    if (t == "Int") return AnimatorParameterType::Int;
    if (t == "Bool") return AnimatorParameterType::Bool;
    if (t == "Trigger") return AnimatorParameterType::Trigger;
    Fail(path + "/type", "unknown parameter type \"" + t + "\" (Float, Int, Bool or Trigger)");
}

ConditionMode Mode(const std::string& m, const std::string& path) {
    if (m == "If") return ConditionMode::If;
    if (m == "IfNot") return ConditionMode::IfNot;
    if (m == "Greater") return ConditionMode::Greater;
    if (m == "Less") return ConditionMode::Less;
    if (m == "Equals") return ConditionMode::Equals;
    if (m == "NotEqual") return ConditionMode::NotEqual;
    Fail(path, "unknown condition mode \"" + m + "\" (If, IfNot, Greater, Less, Equals or NotEqual)");
}

// The kind follows how the number is written: 2 gives an Int and 2.0 a Float. Integers must be
// tested first, because is_number is true for them as well.
Argument EventArgument(const json& v, const std::string& path) {
    if (v.is_boolean()) return Argument::Bool(v.get<bool>());
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        // Unsigned 64-bit numbers wrap through int64_t (2^64 - 1 reads as -1).
        if (i < INT32_MIN || i > INT32_MAX || (v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX))
            Fail(path, "integer out of 32-bit range");
        return Argument::Int(static_cast<int32_t>(i));
    }
    if (v.is_number()) return Argument::Float(v.get<float>());
    if (v.is_string()) return Argument::String(v.get<std::string>());
    Fail(path, "an event argument is a bool, a number or a string");
}

// Reads a controller into `read`. Each parameter, state, event, transition
// and condition is checked on its own, so that one look shows every problem
// of the file.
class ControllerReader {
public:
    // May be incomplete while problems is not empty; Read takes it only when that list is empty.
    AnimatorController read;
    std::vector<FormatError> problems;

    // A failure inside Each skips one item, while one thrown directly here ends the reading. An
    // item that fails is not added, so a transition that names a rejected state is reported too,
    // as naming an unknown one; the earlier message is the cause.
    void Document(const json& document) {
        RequireObject(document, "");
        const json& params = RequireArray(document, "parameters", "", false);
        for (size_t i = 0; i < params.size(); ++i)
            Each([&] { Parameter(params[i], "/parameters/" + std::to_string(i)); });

        const json& states = RequireArray(document, "states", "", true);
        if (states.empty()) Fail("/states", "a controller needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) Each([&] { State(states[i], "/states/" + std::to_string(i)); });

        // The first state is the default when none is named; the check above makes sure that the
        // list is not empty.
        read.defaultState = 0;
        if (const json* d = Member(document, "defaultState")) {
            if (!d->is_string()) Fail("/defaultState", "expected a state name");
            read.defaultState = read.FindState(d->get<std::string>());
            if (read.defaultState < 0) Fail("/defaultState", "unknown state \"" + d->get<std::string>() + "\"");
        }

        const json& transitions = RequireArray(document, "transitions", "", false);
        for (size_t i = 0; i < transitions.size(); ++i)
            Each([&] { Transition(transitions[i], "/transitions/" + std::to_string(i)); });
    }

private:
    // Runs one check, keeping its problem and going on with the next.
    template <class Check>
    void Each(Check&& check) {
        // Only format errors are kept here. An exception from the JSON library passes through and
        // ends the reading in Read.
        try {
            check();
        } catch (const FormatError& bad) {
            problems.push_back(bad);
        }
    }

    void Parameter(const json& p, const std::string& path) {
        RequireObject(p, path);
        AnimatorParameter parameter;
        parameter.name = RequireString(p, "name", path);
        parameter.id = Animator::StringToHash(parameter.name);
        parameter.type = ParameterType(p, path);
        for (const auto& other : read.parameters) {
            if (other.name == parameter.name) Fail(path + "/name", "parameter \"" + parameter.name + "\" is declared twice");
            // Values are looked up by identifier alone, so two names with the same hash would
            // share one value. Such a pair is refused here instead of failing during play.
            if (other.id == parameter.id)
                Fail(path + "/name", "\"" + parameter.name + "\" has the same identifier as \"" + other.name + "\"");
        }
        // Without a default the parameter keeps the value its struct starts with. A default has to
        // match the declared type.
        if (const json* d = Member(p, "default")) {
            switch (parameter.type) {
            case AnimatorParameterType::Float:
                parameter.defaultFloat = OptionalFloat(p, "default", 0.0f, path);
                break;
            case AnimatorParameterType::Int:
                if (!d->is_number_integer()) Fail(path + "/default", "expected an integer");
                // Borrows the event argument's range check, so 3000000000 is refused instead of
                // wrapping. The test before it already refuses 1.0, which JSON holds as a float.
                parameter.defaultInt = EventArgument(*d, path + "/default").i;
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                parameter.defaultBool = OptionalBool(p, "default", false, path);
                break;
            }
        }
        read.parameters.push_back(std::move(parameter));
    }

    void State(const json& s, const std::string& path) {
        RequireObject(s, path);
        AnimatorState state;
        state.name = RequireString(s, "name", path);
        // Names must be unique because transitions, the default state and Play find states by
        // name, and FindState returns the first match.
        if (read.FindState(state.name) >= 0) Fail(path + "/name", "state \"" + state.name + "\" is declared twice");
        if (const json* c = Member(s, "clip")) {
            if (!c->is_string()) Fail(path + "/clip", "expected a string");
            state.clip = c->get<std::string>();
        }
        // Remembers that a length was written, since a written 1 and the fallback 1 look the same
        // afterwards. Only when none was written may the clip's own length replace it.
        state.lengthGiven = Member(s, "length") != nullptr;
        // Nested checks let one state report a bad length, loop flag, speed and event together.
        // The errors outside them, such as a missing name or a bad root motion, drop the whole
        // state.
        Each([&] {
            state.length = OptionalFloat(s, "length", 1.0f, path);
            // The animator divides by the length and wraps times with it, so 0 cannot be allowed.
            if (state.length <= 0.0f) Fail(path + "/length", "a clip's length is a positive number of seconds");
        });
        Each([&] { state.loop = OptionalBool(s, "loop", false, path); });
        Each([&] {
            state.speed = OptionalFloat(s, "speed", 1.0f, path);
            if (!(state.speed >= 0.0f && state.speed <= 100.0f)) Fail(path + "/speed", "a state's speed is from 0 to 100");
        });
        if (const json* rm = Member(s, "rootMotion")) RootMotion(*rm, path + "/rootMotion", state);
        const json& events = RequireArray(s, "events", path, false);
        for (size_t e = 0; e < events.size(); ++e)
            Each([&] { Event(events[e], path + "/events/" + std::to_string(e), state); });
        // The animator stops at the first event beyond the frame's time, so the list must be in
        // time order. The stable sort keeps events at the same time in the order of the file.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        read.states.push_back(std::move(state));
    }

    static void RootMotion(const json& rm, const std::string& rpath, AnimatorState& state) {
        RequireObject(rm, rpath);
        if (const json* v = Member(rm, "velocity")) {
            // The size is tested before the elements are read, so a shorter list fails here
            // instead of being indexed past its end.
            if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number())
                Fail(rpath + "/velocity", "expected [x, y, z]");
            // In the object's own axes, per second; the animator turns it into world axes when it
            // moves the object.
            state.velocity = Vector3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
        }
        state.turnRate = OptionalFloat(rm, "turnRate", 0.0f, rpath);
        // When set and the clip has a root channel, the clip's motion is used in place of the
        // velocity; the turn rate is used either way.
        state.rootMotionFromClip = OptionalBool(rm, "fromClip", false, rpath);
    }

    static void Event(const json& e, const std::string& epath, AnimatorState& state) {
        RequireObject(e, epath);
        AnimationEvent event;
        event.time = OptionalFloat(e, "time", 0.0f, epath);
        // Without a length the clip's own decides, once it is bound.
        if (event.time < 0.0f || (state.lengthGiven && event.time > state.length))
            Fail(epath + "/time", "an event's time lies on the clip, 0 to " + std::to_string(state.length) + " s");
        // Only the presence of a name is checked. Which component has the method is decided when
        // the event fires.
        event.function = RequireString(e, "function", epath);
        if (const json* a = Member(e, "argument")) event.argument = EventArgument(*a, epath + "/argument");
        state.events.push_back(std::move(event));
    }

    void Transition(const json& t, const std::string& path) {
        RequireObject(t, path);
        AnimatorTransition transition;
        const std::string from = RequireString(t, "from", path);
        // "Any" is tested before the state names, so a state with that name cannot be the start of
        // a transition. As a target it is looked up like the others.
        if (from == "Any") {
            transition.from = AnimatorTransition::AnyState;
        } else {
            transition.from = read.FindState(from);
            if (transition.from < 0) Fail(path + "/from", "unknown state \"" + from + "\"");
        }
        const std::string to = RequireString(t, "to", path);
        transition.to = read.FindState(to);
        if (transition.to < 0) Fail(path + "/to", "unknown state \"" + to + "\"");
        if (const json* e = Member(t, "exitTime")) {
            // The type is tested first because get<float> throws on a value that is not a number.
            // There is no upper limit: 3 means after three full lengths of the state.
            if (!e->is_number() || !std::isfinite(e->get<float>()) || e->get<float>() < 0.0f)
                Fail(path + "/exitTime", "expected a normalised time of 0 or more");
            transition.hasExitTime = true;
            transition.exitTime = e->get<float>();
        }
        transition.canTransitionToSelf = OptionalBool(t, "canTransitionToSelf", false, path);
        transition.duration = OptionalFloat(t, "duration", 0.1f, path);
        if (!std::isfinite(transition.duration) || transition.duration < 0.0f)
            Fail(path + "/duration", "a cross-fade lasts 0 or more seconds");
        const json& conditions = RequireArray(t, "conditions", path, false);
        // A bad condition is recorded and left out while the others are still checked; the
        // recorded problem makes Read refuse the whole document.
        for (size_t c = 0; c < conditions.size(); ++c)
            Each([&] { transition.conditions.push_back(Condition(conditions[c], path + "/conditions/" + std::to_string(c))); });
        // With neither, the animator would find the transition true on every frame and leave the
        // state as soon as it was entered.
        if (transition.conditions.empty() && !transition.hasExitTime) Fail(path, "a transition needs conditions or an exit time");
        read.transitions.push_back(std::move(transition));
    }

    AnimatorCondition Condition(const json& c, const std::string& cpath) const {
        RequireObject(c, cpath);
        AnimatorCondition condition;
        const std::string name = RequireString(c, "parameter", cpath);
        // The condition keeps an index, which is also the position of the value in each animator's
        // own list, so testing it needs no search.
        condition.parameter = read.FindParameter(Animator::StringToHash(name));
        if (condition.parameter < 0) Fail(cpath + "/parameter", "unknown parameter \"" + name + "\"");
        const AnimatorParameterType type = read.parameters[static_cast<size_t>(condition.parameter)].type;
        const bool boolean = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        // The mode defaults to If, so a condition on a Float or Int parameter must write its mode
        // or it is refused below.
        condition.mode = Mode(Member(c, "mode") ? RequireString(c, "mode", cpath) : "If", cpath + "/mode");
        const bool boolMode = condition.mode == ConditionMode::If || condition.mode == ConditionMode::IfNot;
        // Each family has its own modes because the animator reads the boolean for If and IfNot
        // and a number for the rest.
        if (boolean != boolMode)
            Fail(cpath + "/mode", std::string(boolean ? "a Bool or Trigger parameter is tested with If or IfNot"
                                                      : "a number parameter is tested with Greater, Less, Equals or NotEqual"));
        // The animator compares Equals and NotEqual on the integer value, which setting a Float
        // parameter does not change.
        if (type == AnimatorParameterType::Float && (condition.mode == ConditionMode::Equals || condition.mode == ConditionMode::NotEqual))
            Fail(cpath + "/mode", "a Float parameter is tested with Greater or Less");
        condition.threshold = OptionalFloat(c, "threshold", 0.0f, cpath);
        return condition;
    }
};

} // namespace

// Returns the index of the first match, or -1. Identifiers are unique in a controller that was
// read without problems.
int AnimatorController::FindParameter(int32_t id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

// The comparison is exact, including case. Indices stay valid until the list of states is
// replaced.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// All or nothing: on failure this controller keeps its earlier contents and `error` holds one line
// per problem, such as "/states/0/speed: a state's speed is from 0 to 100". On success `error` is
// left as it was.
bool AnimatorController::Read(const nlohmann::json& document, std::string& error) {
    ControllerReader in;
    try {
        in.Document(document);
    } catch (const FormatError& bad) {
        // A failure outside the per-item checks joins the problems already collected, so those are
        // still reported.
        in.problems.push_back(bad);
    } catch (const nlohmann::json::exception& bad) {
        // The library's own exceptions carry no path of this reader's, so they are shown at the
        // root, "/".
        in.problems.push_back({"", bad.what()});
    }
    if (!in.problems.empty()) {
        error.clear();
        for (const FormatError& bad : in.problems)
            error += (error.empty() ? "" : "\n") + (bad.path.empty() ? std::string("/") : bad.path) + ": " + bad.what;
        return false;
    }
    parameters = std::move(in.read.parameters);
    states = std::move(in.read.states);
    transitions = std::move(in.read.transitions);
    defaultState = in.read.defaultState;
    return true;
}

} // namespace Engine
