// The built-in device keys and steps (all but `expect`, in ScenarioExpect.cpp).
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRules.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldValue.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ValueCheck.h"

#include <algorithm>
#include <cmath>

namespace Engine::Scenario::Detail {

namespace {

// The check shared by the four pointer steps. It ensures what PushPointer reads without testing:
// two numbers in "position" and, when given, a whole "id".
bool NeedPoint(const nlohmann::json& step, std::string& error) {
    // The conditional yields a copy, and binding it to a reference keeps that copy alive to the
    // end of the function. A missing key becomes a null value, which the is_array test turns down.
    const auto& p = step.contains("position") ? step["position"] : nlohmann::json();
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        error = "needs \"position\": [x, y] in screen pixels";
        return false;
    }
    if (step.contains("id") && !step["id"].is_number_integer()) {
        error = "\"id\" must be a whole number (the pointer's id)";
        return false;
    }
    return true;
}

// References in scenario values lead to objects across every loaded scene.
class RunContext final : public ValueContext {
public:
    // Keeps a reference, so a RunContext must not outlive the Context; the steps make one on the
    // stack for a single call.
    explicit RunContext(const Context& c) : m_context(c) {}
    Ref<SceneObject> FindObject(std::string_view path, std::string& error) override {
        return m_context.FindObject(std::string(path), error);
    }
    std::shared_ptr<Asset> FindAsset(const std::string& path, std::type_index expected, std::string& error) override {
        return Assets::Of(m_context.world).Load(path, expected, error);
    }

private:
    const Context& m_context;
};

// What the rules of the object's components, and of its parents' (a rule
// may look at its children), find wrong now.
std::vector<std::string> RuleProblems(const SceneObject& object) {
    // Climbs from the object to its root and gives each problem as one text, "component: field:
    // message". The "set" step takes this list before and after a change and compares the texts.
    std::vector<std::string> all;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        for (const auto& component : t->Object().Components()) {
            if (!component->Type()) continue;
            RuleReport report;
            CheckRules(*component->Type(), *component, report);
            for (const auto& p : report.Problems())
                all.push_back(component->Describe() + ": " + (p.field.empty() ? "" : p.field + ": ") + p.message);
        }
    }
    return all;
}

// Relies on NeedPoint having passed the step, as the position is indexed without a test. Without
// "id" the pointer is 0, so the steps of one gesture meet on the same pointer by default.
void PushPointer(const nlohmann::json& step, PointerSample::Phase phase) {
    PointerSample s;
    s.phase = phase;
    s.id = step.value("id", 0);
    s.position = Vector2(step["position"][0].get<float>(), step["position"][1].get<float>());
    Input::PushPointer(s);
}

} // namespace

// Fills the registry with pairs of a run handler and a check. A handler reads its required keys
// straight from the JSON because the paired check demands them, so a key newly read in a handler
// needs a test in its check too. A step handler that returns false ends the run, and `error` is
// what gets logged.
void RegisterBuiltInSteps(Registry& r) {
    // ---- Device -------------------------------------------------------------
    // Each key's check runs when the file is read; the run applies it.
    r.device["language"] = {
        [](Context&, const nlohmann::json& v, std::string&) { return Platform::SetSystemLanguage(v.get<std::string>()); },
        [](const nlohmann::json& v, std::string& error) {
            if (v.is_string() && Platform::IsSystemLanguage(v.get<std::string>())) return true;
            error = "expected a language code (\"es\") or name (\"Spanish\"), or \"\" for none";
            return false;
        }};
    r.device["seed"] = {
        [](Context&, const nlohmann::json& v, std::string&) {
            // Negative seeds are allowed: the cast wraps them modulo 2^64, so -1 seeds with
            // 18446744073709551615.
            Random::Seed(static_cast<uint64_t>(v.get<int64_t>()));
            return true;
        },
        [](const nlohmann::json& v, std::string& error) {
            if (v.is_number_integer()) return true;
            error = "expected a whole number";
            return false;
        }};
    r.device["frameTime"] = {
        [](Context& c, const nlohmann::json& v, std::string&) {
            // Replaces the default of one over the world's target frame rate, which the runner
            // sets before it applies the device. The runner then hands this value to the driver or
            // to World::Step for each frame.
            c.frameTime = v.get<float>();
            return true;
        },
        [](const nlohmann::json& v, std::string& error) {
            // Shorter frames would make a run of an hour's steps endless.
            if (v.is_number() && v.get<double>() >= MinFrameTime && v.get<double>() <= 1.0) return true;
            error = "expected seconds per frame, from 0.001 to 1";
            return false;
        }};

    // ---- Steps --------------------------------------------------------------
    r.steps["call"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            SceneObject* object;
            Component* component;
            const TypeInfo* type;
            if (!FindTarget(c, step, object, component, type, error)) return false;
            const std::string name = step["method"].get<std::string>();
            // With no type the target is the object itself, whose one callable method here is
            // SetActive. For a component, FindCallable is also shown the single "argument" when
            // there is one.
            const MethodInfo* method = type ? FindCallable(*type, name, step.contains("argument") ? &step["argument"] : nullptr) : (name == "SetActive" ? &SetActiveMethod() : nullptr);
            if (!method) {
                error = "unknown method '" + name + "' of " + (type ? type->name : std::string("SceneObject"));
                return false;
            }
            // A list of arguments picks the overload of that many parameters.
            if (type && step.contains("arguments"))
                if (const MethodInfo* overload = FindCallable(*type, name, step["arguments"].size())) method = overload;
            Argument arg;
            RunContext refs(c);
            // A step may give a list in "arguments", one value in "argument", or neither. When
            // both are there the list supplies the call's values.
            if (step.contains("arguments")) {
                const nlohmann::json& given = step["arguments"];
                // A method without parameters still accepts an empty list, so "arguments": [] is
                // the same as leaving the key out.
                if (method->arg == ArgKind::None) {
                    if (!given.empty()) {
                        error = "method '" + name + "' takes no arguments, got " + std::to_string(given.size());
                        return false;
                    }
                } else if (method->arg != ArgKind::List) {
                    // A method of one parameter takes a list of exactly one and gets the element,
                    // not the list: [5] is read as 5.
                    if (given.size() != 1) {
                        error = "method '" + name + "' takes 1 argument (" + ToString(method->arg) + "), got " +
                                std::to_string(given.size());
                        return false;
                    }
                    if (!ReadArgument(given[0], *method, arg, refs, error)) return false;
                } else if (!ReadArgument(given, *method, arg, refs, error)) {
                    return false;
                }
            } else if (step.contains("argument")) {
                if (!ReadArgument(step["argument"], *method, arg, refs, error)) return false;
            } else if (method->arg == ArgKind::List) {
                error = "method '" + name + "' takes " + std::to_string(method->params.size()) + " arguments: give \"arguments\": [" +
                        DescribeParams(*method) + "]";
                return false;
            } else if (method->arg != ArgKind::None) {
                error = "method '" + name + "' takes a " + ToString(method->arg) + " \"argument\"";
                return false;
            }
            // invoke takes the common base of components and objects. A null `component` is
            // FindTarget's answer for type "SceneObject", so the object itself is called.
            Referable& self = component ? static_cast<Referable&>(*component) : *object;
            // Nothing the method returns is looked at: once its argument has been read, the step
            // counts as done.
            GuardCallback(&self, method->name.c_str(), [&] { method->invoke(self, arg); });
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            return NeedString(step, "object", error) && NeedString(step, "type", error) && NeedString(step, "method", error) &&
                   CheckCallStep(step, error);
        }};
    r.steps["set"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            SceneObject* object;
            Component* component;
            const TypeInfo* type;
            if (!FindTarget(c, step, object, component, type, error)) return false;
            // A null `component` comes with a null `type`, which the field lookup below
            // dereferences, so this test must stay first.
            if (!component) {
                error = "\"set\" sets a component's field; use \"call\" with SetActive for an object";
                return false;
            }
            const std::string name = step["field"].get<std::string>();
            const FieldInfo* f = type->FindField(name);
            if (!f) {
                error = "unknown field '" + name + "' of " + type->name;
                return false;
            }
            // The load-time rules hold for a value set mid-run too: a joystick
            // background set to no size would send the player to NaN.
            const std::vector<std::string> before = RuleProblems(*object);
            // Saved before ReadValue, which writes straight into the field's own memory: the rules
            // can judge the new value only once it is in place, and by then the old one is gone.
            // It is kept as JSON, the form ReadValue takes back.
            nlohmann::json old;
            std::string ignored;
            const bool restorable = ReadRegistered(*component, *type, name, old, ignored);
            RunContext refs(c);
            ErrorList errors;
            if (!ReadValue(step["value"], *f->type, f->address(*component), refs, "value", errors)) {
                error = errors.Errors().front().Format();
                return false;
            }
            // Only new problems count, so a field can still be set on an object that already broke
            // a rule. With A before, A after passes, while A and B after fails for B. Texts are
            // compared whole, so an old problem whose message has changed counts as new.
            for (const std::string& problem : RuleProblems(*object)) {
                if (std::find(before.begin(), before.end(), problem) != before.end()) continue;
                ErrorList unused;
                // The old value goes back before the step fails; `problem` was made while the new
                // value was in place and still describes it.
                if (restorable) ReadValue(old, *f->type, f->address(*component), refs, "value", unused);
                error = "\"set\" " + name + " breaks a rule, so the value stays as it was: " + problem;
                return false;
            }
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!step.contains("value")) {
                error = "needs \"value\"";
                return false;
            }
            return NeedString(step, "object", error) && NeedString(step, "type", error) && NeedString(step, "field", error) &&
                   CheckSetStep(step, error);
        }};
    // "endDrag" and "pointerUp" send the same Up phase. A whole drag is a Down, some Moves and an
    // Up with one id.
    const std::pair<const char*, PointerSample::Phase> pointerSteps[] = {
        {"pointerDown", PointerSample::Phase::Down},
        {"drag", PointerSample::Phase::Move},
        {"endDrag", PointerSample::Phase::Up},
        {"pointerUp", PointerSample::Phase::Up},
    };
    for (const auto& [kind, phase] : pointerSteps) {
        // Lambdas could not capture a structured binding before C++20, so the phase is copied to a
        // plain variable. The handler captures it by value because it lives on in the registry
        // after this function returns.
        const PointerSample::Phase p = phase;
        r.steps[kind] = {[p](Context&, const nlohmann::json& step, std::string&) {
                             PushPointer(step, p);
                             return true;
                         },
                         NeedPoint};
    }
    r.steps["tap"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            Ref<SceneObject> object = c.FindObject(step["object"].get<std::string>(), error);
            if (!object) return false;
            // Resolved once: press and lift use the same point, even if the object moves in
            // between.
            const std::optional<Vector2> point = Input::ScreenPointOf(*object);
            if (!point) {
                error = "cannot tap '" + object->Path() + "': it is not on screen (no UI rectangle resolves it)";
                return false;
            }
            const int id = step.value("id", 0);
            const Vector2 at = *point;
            Input::PushPointer({PointerSample::Phase::Down, id, at});
            // The finger lifts a frame later, as a real tap does; later steps
            // wait for the frame that sees the lift, so they meet its click.
            const int64_t downFrame = c.world.GetClock().frameCount;
            World* world = &c.world;
            // The runner can ask this more than once in a frame, so it keeps its own state.
            // Pressed in frame 10, it answers false in 10, pushes the lift in 11 and still answers
            // false, then answers true in 12. `upFrame` is -1 until the lift is pushed, which
            // keeps a second call in frame 11 from lifting twice.
            c.hold = [world, downFrame, id, at, upFrame = int64_t{-1}]() mutable {
                const int64_t frame = world->GetClock().frameCount;
                if (upFrame < 0) {
                    if (frame <= downFrame) return false;
                    Input::PushPointer({PointerSample::Phase::Up, id, at});
                    upFrame = frame;
                }
                return frame > upFrame;
            };
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!NeedString(step, "object", error)) return false;
            // The run reads it as a number: a text id would throw mid-run.
            if (step.contains("id") && !step["id"].is_number_integer()) {
                error = "\"id\" must be a whole number (the pointer's id)";
                return false;
            }
            return true;
        }};
    r.steps["axis"] = {
        [](Context&, const nlohmann::json& step, std::string&) {
            Input::SetAxis(step["name"].get<std::string>(), step["value"].get<float>());
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!NeedString(step, "name", error)) return false;
            const std::string name = step["name"].get<std::string>();
            if (name != "Horizontal" && name != "Vertical") {
                error = "unknown axis '" + name + "' (Horizontal or Vertical)";
                return false;
            }
            // The kind is tested before the range, as reading a text as a number would throw. -1
            // and 1 pass, 1.5 does not.
            if (!step.contains("value") || !step["value"].is_number() || !(std::abs(step["value"].get<double>()) <= 1.0)) {
                error = "needs \"value\" (a number from -1 to 1)";
                return false;
            }
            return true;
        }};
    r.steps["probe"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            // Without "field" the step traces the object's active state and placement; with it,
            // one value of a component.
            if (!step.contains("field")) {
                Ref<SceneObject> object = c.FindObject(step["object"].get<std::string>(), error);
                if (!object) return false;
                Trace::Emit("probe", {{"object", object->Path()},
                                      {"active", object->ActiveInHierarchy()},
                                      {"activeSelf", object->ActiveSelf()},
                                      {"position", Rounded(object->GetTransform().Position())},
                                      {"rotation", Rounded(object->GetTransform().EulerAngles())}});
                return true;
            }
            SceneObject* object;
            Component* component;
            const TypeInfo* type;
            if (!FindTarget(c, step, object, component, type, error)) return false;
            const std::string name = step["field"].get<std::string>();
            if (!component) {
                error = "unknown field '" + name + "' of SceneObject";
                return false;
            }
            nlohmann::json value;
            // Finds read-only states as well as fields, unlike "set", which takes fields alone.
            if (!ReadRegistered(*component, *type, name, value, error)) return false;
            Trace::Emit("probe", {{"object", object->Path()}, {"component", type->name}, {"field", name}, {"value", value}});
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!NeedString(step, "object", error)) return false;
            // Either key asks for both: "object" alone passes, "object" with "type" fails for the
            // lacking "field". The run tells the two forms apart by "field", so a lone "type"
            // would otherwise be passed over in silence.
            if (step.contains("field") || step.contains("type"))
                return NeedString(step, "type", error) && NeedString(step, "field", error);
            return true;
        }};
    r.steps["load"] = {
        [](Context& c, const nlohmann::json& step, std::string&) {
            // The load may not be over when LoadAsync returns. `op` is copied into the hold, which
            // is asked again in later frames, after this handler has returned.
            auto op = c.world.Service<SceneLoader>().LoadAsync(step["scene"].get<std::string>());
            // Later steps wait for the new scene; a refused load is logged and the run goes on.
            c.hold = [op] { return op->IsDone(); };
            return true;
        },
        [](const nlohmann::json& step, std::string& error) { return NeedString(step, "scene", error); }};
    r.steps["screenshot"] = {
        [](Context&, const nlohmann::json& step, std::string& error) {
            const std::string file = step["file"].get<std::string>();
            // With no taker set the step counts as done, so the same scenario can run with or
            // without a window. With one, its answer is the step's, and false ends the run with
            // code 1.
            if (!Screenshots()) {
                Log::Info("screenshot " + file + " skipped: no window in this run");
                return true;
            }
            return Screenshots()(file, error);
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!step.contains("file") || !step["file"].is_string() || step["file"].get<std::string>().empty()) {
                error = "needs \"file\": the PNG to write";
                return false;
            }
            return true;
        }};
    // The runner tests `stop` before each further step, so the steps left over do not run, even
    // those due in the same frame. The run still ends with its usual outcome: 0, or 1 if an
    // expectation has failed. There are no keys to read, so the check stays empty.
    r.steps["stop"] = {[](Context& c, const nlohmann::json&, std::string&) {
                           c.stop = true;
                           return true;
                       },
                       {}};
}


} // namespace Engine::Scenario::Detail
