/*
 * Reads a scenario file, plays its steps against a world and writes what happens as a trace.
 * RunFile drives it: Read checks the whole file against the registry, TraceWriter takes over trace
 * and log output, and Run applies the device settings, loads the first scene and alternates
 * between due steps and frames. Each step kind pairs a check, used by Read, with a handler, used
 * by Run; handlers read keys without testing them again, so the check has to come first. A handler
 * that needs later frames leaves a hold in the Context, which keeps the following steps back.
 */
#include "engine/scene/Scenario.h"

#include "engine/navigation/NavigationWorld.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ValueCheck.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace Engine::Scenario {

namespace {

struct StepKind {
    StepHandler run;
    StepCheck check;
};

struct Registry {
    std::map<std::string, DeviceHandler> device;
    std::map<std::string, StepKind> steps;
};

void RegisterBuiltIns(Registry& r);

ScreenshotTaker& Screenshots() {
    // Empty until SetScreenshotTaker is called; the "screenshot" step then logs a skip and counts
    // as done.
    static ScreenshotTaker taker;
    return taker;
}

Registry& TheRegistry() {
    // Filled on first use, so the built-ins are in the maps before a registration from outside can
    // arrive, whatever the order of static initialisation.
    static Registry r = [] {
        Registry built;
        RegisterBuiltIns(built);
        return built;
    }();
    return r;
}

// ---- Key checks -----------------------------------------------------------------

bool NeedString(const nlohmann::json& step, const char* key, std::string& error) {
    // The key must be known to exist before step[key]: on a const object the operator may not be
    // used with a missing key.
    if (step.contains(key) && step[key].is_string() && !step[key].get<std::string>().empty()) return true;
    error = std::string("needs \"") + key + "\" (a string)";
    return false;
}

bool NeedPoint(const nlohmann::json& step, std::string& error) {
    // A missing key becomes a null value, which the array test below refuses like a wrong type.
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
    // Keeps a reference, so it must not outlive the Context. The handlers create it on the stack
    // for a single step.
    explicit RunContext(const Context& c) : m_context(c) {}
    Ref<SceneObject> FindObject(std::string_view path, std::string& error) override {
        return m_context.FindObject(std::string(path), error);
    }
    std::shared_ptr<Asset> FindAsset(const std::string& path, std::type_index expected, std::string& error) override {
        return Assets::Load(path, expected, error);
    }

private:
    const Context& m_context;
};

// The component of `type` on the step's object ("type" may be "SceneObject").
bool FindTarget(Context& c, const nlohmann::json& step, SceneObject*& object, Component*& component,
                const TypeInfo*& type, std::string& error) {
    // "object" and "type" are read as strings without a test; the step's check must have required
    // them.
    object = c.FindObject(step["object"].get<std::string>(), error).TryGet();
    if (!object) return false;
    component = nullptr;
    type = nullptr;
    const std::string typeName = step["type"].get<std::string>();
    // Succeeds with `component` and `type` both null. Each caller has to deal with that case
    // before it uses either.
    if (IsObjectTypeName(typeName)) return true;
    type = TypeRegistry::Instance().Find(typeName, &error);
    if (!type) return false;
    component = FindComponentOf(*object, *type).TryGet();
    if (!component) {
        error = "object '" + object->Path() + "' has no component " + type->name;
        return false;
    }
    return true;
}

nlohmann::json Rounded(Vector3 v) {
    auto r = [](float f) {
        // Widened to double before rounding to four decimals, so the trace shows 1.2346 and not
        // the nearest float's long tail.
        const double d = std::round(static_cast<double>(f) * 1e4) / 1e4;
        // A tiny negative such as -0.00001 rounds to negative zero, which equals 0.0 and is
        // replaced by the plain one. Traces then do not differ by a sign alone.
        return d == 0.0 ? 0.0 : d; // no "-0"
    };
    return {r(v.x), r(v.y), r(v.z)};
}

void PushPointer(const nlohmann::json& step, PointerSample::Phase phase) {
    PointerSample s;
    s.phase = phase;
    // Without an "id" the pointer is number 0, so a press and its release match when both leave it
    // out.
    s.id = step.value("id", 0);
    s.position = Vector2(step["position"][0].get<float>(), step["position"][1].get<float>());
    Input::PushPointer(s);
}

void RegisterBuiltIns(Registry& r) {
    // ---- Device -------------------------------------------------------------
    r.device["language"] = [](Context&, const nlohmann::json& v, std::string& error) {
        // The empty string is accepted here and overrides the environment with no language at all.
        if (!v.is_string() || !Platform::SetSystemLanguage(v.get<std::string>())) {
            error = "expected a language code (\"es\") or name (\"Spanish\"), or \"\" for none";
            return false;
        }
        return true;
    };
    r.device["seed"] = [](Context&, const nlohmann::json& v, std::string& error) {
        if (!v.is_number_integer()) {
            error = "expected a whole number";
            return false;
        }
        // Read as signed and then converted, so negative seeds are allowed: -1 becomes the largest
        // 64-bit value.
        Random::Seed(static_cast<uint64_t>(v.get<int64_t>()));
        return true;
    };
    r.device["frameTime"] = [](Context& c, const nlohmann::json& v, std::string& error) {
        // The type is tested first because get<double>() throws on a value that is not a number.
        if (!v.is_number() || v.get<double>() <= 0.0 || v.get<double>() > 1.0) {
            error = "expected seconds per frame, more than 0 and at most 1";
            return false;
        }
        // Replaces the frame time that Run derived from the world's target rate.
        c.frameTime = v.get<float>();
        return true;
    };

    // ---- Steps --------------------------------------------------------------
    r.steps["call"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            SceneObject* object;
            Component* component;
            const TypeInfo* type;
            if (!FindTarget(c, step, object, component, type, error)) return false;
            const std::string name = step["method"].get<std::string>();
            // FindCallable also gets the argument, or null when the step has none. A plain object
            // has no TypeInfo here, and SetActive is the one method it offers.
            const MethodInfo* method = type ? FindCallable(*type, name, step.contains("argument") ? &step["argument"] : nullptr) : (name == "SetActive" ? &SetActiveMethod() : nullptr);
            if (!method) {
                error = "unknown method '" + name + "' of " + (type ? type->name : std::string("SceneObject"));
                return false;
            }
            Argument arg;
            if (step.contains("argument")) {
                // Lets an argument name scene objects or assets; both are looked up when the step
                // runs, not when the file is read.
                RunContext refs(c);
                if (!ReadArgument(step["argument"], *method, arg, refs, error)) return false;
            } else if (method->arg != ArgKind::None) {
                // An argument left out is accepted just for methods that take none; `arg` then
                // stays as constructed.
                error = "method '" + name + "' takes a " + ToString(method->arg) + " \"argument\"";
                return false;
            }
            // Components and objects meet in their common base, so a single invoke call serves
            // both.
            Referable& self = component ? static_cast<Referable&>(*component) : *object;
            GuardCallback(&self, method->name.c_str(), [&] { method->invoke(self, arg); });
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            // Evaluated left to right: CheckCallStep sees the step after the three names are known
            // to be strings, and the first failure leaves its message in `error`.
            return NeedString(step, "object", error) && NeedString(step, "type", error) && NeedString(step, "method", error) &&
                   CheckCallStep(step, error);
        }};
    r.steps["set"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            SceneObject* object;
            Component* component;
            const TypeInfo* type;
            if (!FindTarget(c, step, object, component, type, error)) return false;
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
            RunContext refs(c);
            // This list has no file name, so Format() yields the place and the message. Run puts
            // the scenario's name and the step in front.
            ErrorList errors;
            // The value is written straight into the component's field, read according to the
            // field's declared type.
            if (!ReadValue(step["value"], *f->type, f->address(*component), refs, "value", errors)) {
                error = errors.Errors().front().Format();
                return false;
            }
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            // Presence is all that is asked at this point, since the right JSON type depends on
            // the field. CheckSetStep gets the step afterwards.
            if (!step.contains("value")) {
                error = "needs \"value\"";
                return false;
            }
            return NeedString(step, "object", error) && NeedString(step, "type", error) && NeedString(step, "field", error) &&
                   CheckSetStep(step, error);
        }};
    // "endDrag" and "pointerUp" send the same phase; the two names serve the reader of the
    // scenario.
    const std::pair<const char*, PointerSample::Phase> pointerSteps[] = {
        {"pointerDown", PointerSample::Phase::Down},
        {"drag", PointerSample::Phase::Move},
        {"endDrag", PointerSample::Phase::Up},
        {"pointerUp", PointerSample::Phase::Up},
    };
    for (const auto& [kind, phase] : pointerSteps) {
        // C++17 does not let a lambda capture a structured binding, so the phase is copied to a
        // variable first. The handler keeps its own copy, as it outlives this loop.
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
            // The point is taken once, at the press. The lift uses the same point even if the
            // object moves in between.
            const std::optional<Vector2> point = Input::ScreenPointOf(*object);
            if (!point) {
                error = "cannot tap '" + object->Path() + "': it is not on screen (no UI rectangle resolves it)";
                return false;
            }
            const int id = step.value("id", 0);
            const Vector2 at = *point;
            Input::PushPointer({PointerSample::Phase::Down, id, at});
            // The finger lifts a frame later, as a real tap does; later steps wait for it.
            const int64_t downFrame = c.world.GetClock().frameCount;
            World* world = &c.world;
            // Everything is captured by value because the handler has returned by the time Run
            // calls the hold. Pressed in frame 10, it answers false while the count is 10 and
            // lifts at 11. Answering true makes Run drop it, so the lift is sent once.
            c.hold = [world, downFrame, id, at] {
                if (world->GetClock().frameCount <= downFrame) return false;
                Input::PushPointer({PointerSample::Phase::Up, id, at});
                return true;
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
            if (!step.contains("value") || !step["value"].is_number()) {
                error = "needs \"value\" (a number from -1 to 1)";
                return false;
            }
            return true;
        }};
    r.steps["probe"] = {
        [](Context& c, const nlohmann::json& step, std::string& error) {
            // Without "field" the probe reports the object's state and placement; with it, a
            // single field of one component.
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
            // With the type "SceneObject" there is no component, so every field name ends in the
            // error below.
            const FieldInfo* f = component ? type->FindField(name) : nullptr;
            if (!f) {
                error = "unknown field '" + name + "' of " + (type ? type->name : std::string("SceneObject"));
                return false;
            }
            Trace::Emit("probe", {{"object", object->Path()},
                                  {"component", type->name},
                                  {"field", name},
                                  {"value", WriteValue(*f->type, f->address(*component))}});
            return true;
        },
        [](const nlohmann::json& step, std::string& error) {
            if (!NeedString(step, "object", error)) return false;
            // Either key calls for the other: a type without a field, or a field without a type,
            // is refused when the file is read.
            if (step.contains("field") || step.contains("type"))
                return NeedString(step, "type", error) && NeedString(step, "field", error);
            return true;
        }};
    r.steps["load"] = {
        [](Context& c, const nlohmann::json& step, std::string&) {
            // The hold below keeps its own copy of `op`, since this variable is gone when Run asks
            // whether the load is done.
            auto op = c.world.Service<SceneLoader>().LoadAsync(step["scene"].get<std::string>());
            // Later steps wait for the new scene; a refused load is logged and the run goes on.
            c.hold = [op] { return op->IsDone(); };
            return true;
        },
        [](const nlohmann::json& step, std::string& error) { return NeedString(step, "scene", error); }};
    r.steps["screenshot"] = {
        [](Context&, const nlohmann::json& step, std::string& error) {
            const std::string file = step["file"].get<std::string>();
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
    r.steps["stop"] = {[](Context& c, const nlohmann::json&, std::string&) {
                           // Run leaves its loop before another frame, and the steps after this
                           // one do not run. The kind has no check, so Read must test for one
                           // before calling it.
                           c.stop = true;
                           return true;
                       },
                       {}};
}

} // namespace

Ref<SceneObject> Context::FindObject(const std::string& path, std::string& error) const {
    // "Hall/Door/Knob" splits into the root "Hall" and the rest "Door/Knob". Without a slash,
    // substr(0, npos) is the whole path.
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (Scene* scene : world.Scenes()) {
        for (SceneObject* o : scene->RootObjects()) {
            if (o->Name() != root) continue;
            if (slash == std::string::npos) return Ref<SceneObject>(o);
            // When the rest is not found the search goes on, so another root of the same name, in
            // this scene or a later one, can still match. The first full match wins.
            if (Ref<Transform> t = o->GetTransform().Find(path.substr(slash + 1))) return Ref<SceneObject>(t->Object());
        }
    }
    error = "no object '" + path + "' in the loaded scenes";
    return {};
}

void SetScreenshotTaker(ScreenshotTaker taker) { Screenshots() = std::move(taker); }

// A name registered again replaces the earlier handler, built-ins included. Register before Read,
// which refuses names it cannot find.
void RegisterDeviceKey(const std::string& name, DeviceHandler handler) { TheRegistry().device[name] = std::move(handler); }

void RegisterStep(const std::string& kind, StepHandler run, StepCheck check) {
    TheRegistry().steps[kind] = {std::move(run), std::move(check)};
}

bool Read(const std::string& path, File& out, ErrorList& errors) {
    // Problems are gathered rather than ending at the first, so one run lists what is wrong across
    // the file. `out` may be partly filled when the result is false.
    errors.SetFile(path);
    nlohmann::json doc;
    if (!Json::ReadFile(path, doc, errors)) return false;
    if (!doc.is_object()) {
        errors.Add("", "a scenario file is one JSON object with \"scene\", \"device\" and \"steps\"");
        return false;
    }
    const Registry& r = TheRegistry();
    for (const auto& [key, value] : doc.items())
        if (key != "scene" && key != "device" && key != "steps" && key != "description")
            errors.Add(key, "unknown key '" + key + "'");
    if (!doc.contains("scene") || !doc["scene"].is_string() || doc["scene"].get<std::string>().empty())
        errors.Add("scene", "needs the first scene's name (a string)");
    else out.scene = doc["scene"].get<std::string>();
    if (doc.contains("device")) {
        if (!doc["device"].is_object()) errors.Add("device", "expected an object of device settings");
        else {
            // Names are checked here, values are not: each handler judges its value when Run
            // applies it.
            for (const auto& [key, value] : doc["device"].items())
                if (!r.device.count(key)) errors.Add(JsonKey("device", key), "unknown device setting '" + key + "'");
            out.device = doc["device"];
        }
    }
    if (!doc.contains("steps") || !doc["steps"].is_array()) {
        errors.Add("steps", "needs a list of steps");
    } else {
        const auto& steps = doc["steps"];
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto& st = steps[i];
            const std::string where = JsonIndex("steps", i);
            // A bad step is reported and left out, and the loop goes on to check the others.
            if (!st.is_object() || !st.contains("step") || !st["step"].is_string()) {
                errors.Add(where, "a step is an object with \"step\" naming its kind");
                continue;
            }
            Step step;
            step.kind = st["step"].get<std::string>();
            step.json = st;
            step.where = where;
            // Looked up before the timing keys, and used again below for the kind's own check.
            auto kind = r.steps.find(step.kind);
            if (kind == r.steps.end()) {
                errors.Add(JsonKey(where, "step"), "unknown step kind '" + step.kind + "'");
                continue;
            }
            if (st.contains("at") && st.contains("frame")) {
                errors.Add(where, "give \"at\" (seconds) or \"frame\", not both");
                continue;
            }
            if (st.contains("at")) {
                // The range test follows the type test because get<double>() throws on other
                // types.
                if (!st["at"].is_number() || st["at"].get<double>() < 0.0) {
                    errors.Add(JsonKey(where, "at"), "expected seconds (0 or more)");
                    continue;
                }
                step.at = st["at"].get<double>();
            }
            if (st.contains("frame")) {
                if (!st["frame"].is_number_integer() || st["frame"].get<int64_t>() < 0) {
                    errors.Add(JsonKey(where, "frame"), "expected a frame number (0 or more)");
                    continue;
                }
                step.frame = st["frame"].get<int64_t>();
            }
            std::string error;
            // The check's message starts with words like "needs", so the kind is put in front to
            // make a sentence.
            if (kind->second.check && !kind->second.check(st, error)) {
                errors.Add(where, "\"" + step.kind + "\" " + error);
                continue;
            }
            out.steps.push_back(std::move(step));
        }
    }
    // Errors the caller's list already held count as well, so pass an empty one.
    return errors.Empty();
}

int Run(World& world, const File& file, const std::string& fileName, const FrameDriver& driver) {
    // Returns 0 at the end of the steps, on a stop, on a quit or when the driver declines; 1 when
    // the first scene does not load or a step fails; 2 when a device setting is refused.
    Context context(world);
    context.frameTime = 1.0f / static_cast<float>(world.TargetFrameRate());
    // Set before any scene loads, so that a game calling OpenURL is traced and no browser starts.
    Platform::SetHeadless(true);
    Input::Reset();
    SceneLoader& loader = world.Service<SceneLoader>();
    loader.SetDeterministic(true);
    NavigationWorld::SetDeterministic(true);
    const Registry& r = TheRegistry();
    // nlohmann::json keeps object keys sorted, so the settings apply in alphabetical order and not
    // as written: "frameTime", "language", "seed". They come before the first scene, which
    // therefore starts under them.
    for (const auto& [key, value] : file.device.items()) {
        std::string error;
        // at() throws on an unknown name. A File that came through Read has had its names checked
        // against this registry.
        if (!r.device.at(key)(context, value, error)) {
            Log::Error(fileName + ": " + JsonKey("device", key) + ": " + error);
            return 2;
        }
    }
    if (!loader.LoadNow(file.scene)) return 1;

    size_t next = 0;
    for (;;) {
        // Several steps may run between two frames. They go strictly in file order: one that is
        // not yet due keeps back those behind it, even if their time has come.
        while (next < file.steps.size() && !context.stop) {
            // Tested ahead of the next step's time, so nothing runs until the previous step has
            // let go.
            if (context.hold) {
                if (!context.hold()) break;
                context.hold = nullptr;
            }
            const Step& step = file.steps[next];
            const Clock& clock = world.GetClock();
            // A frame number takes precedence over seconds. The small allowance is for summed
            // frame times: sixty frames of 1/60 may add up to slightly less than 1.0 and would
            // otherwise be a frame late.
            const bool due = step.frame >= 0 ? clock.frameCount >= step.frame : clock.unscaledTime + 1e-6 >= step.at;
            if (!due) break;
            std::string error;
            if (!r.steps.at(step.kind).run(context, step.json, error)) {
                Log::Error(fileName + ": " + step.where + " (" + step.kind + "): " + error);
                return 1;
            }
            // Reached after success; a failed step ends the run above, so later steps never act on
            // a state they did not expect.
            ++next;
        }
        // After the last step an open hold still keeps the run going. A stop does not wait for
        // anything.
        const bool finished = context.stop || (next == file.steps.size() && !context.hold);
        if (finished || world.QuitRequested()) break;
        if (context.hold && context.hold()) {
            context.hold = nullptr;
            // With steps left they run now; at the end one more frame lets
            // what the hold did at its release (a tap's lift) be seen.
            if (next < file.steps.size()) continue;
        }
        if (driver) {
            // A driver takes the place of world.Step and has to advance the world itself, because
            // due times and holds go by the world's clock.
            if (!driver(world, context.frameTime)) break;
        } else {
            world.Step(context.frameTime);
        }
    }
    return 0;
}

// ---- The trace writer -----------------------------------------------------------

struct TraceWriter::Impl final : LogSink {
    std::mutex mutex;
    FILE* out = nullptr;
    bool owned = false;
    bool ok = true;
    void Write(LogLevel level, std::string_view text) override {
        // Log lines join the trace as "log" events and reach the file through the trace sink, in
        // sequence with the other events.
        Trace::Emit("log", {{"level", ToString(level)}, {"text", std::string(text)}});
    }
};

TraceWriter::TraceWriter(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    if (path.empty() || path == "-") {
        // Standard output is borrowed: `owned` stays false, and the destructor flushes it without
        // closing it.
        impl.out = stdout;
    } else {
        impl.out = std::fopen(path.c_str(), "w");
        impl.owned = impl.out != nullptr;
        impl.ok = impl.out != nullptr;
    }
    // With no file, neither sink is installed, and the destructor returns early on the same flag.
    // The caller finds out through Ok().
    if (!impl.ok) return;
    // The sink refers to Impl, which lives on the heap at a fixed address. It must be taken off
    // again before Impl is destroyed.
    Trace::SetSink([&impl](const nlohmann::json& line) {
        std::lock_guard lock(impl.mutex); // services log from their own threads
        // Bytes that are not valid UTF-8 are replaced; by default dump() would throw on them. One
        // event makes one line.
        const std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fprintf(impl.out, "%s\n", s.c_str());
    });
    Log::AddSink(&impl);
    // The log is in the trace; stderr keeps only what needs attention.
    Log::SetStderrLevel(LogLevel::Warning);
}

TraceWriter::~TraceWriter() {
    if (!m_impl->ok) return;
    // Undone before the file closes: the log first, since it feeds the trace, then the trace sink.
    // A line arriving later would otherwise go to a closed file.
    Log::RemoveSink(m_impl.get());
    Log::SetStderrLevel(LogLevel::Info);
    Trace::SetSink({});
    std::fflush(m_impl->out);
    if (m_impl->owned) std::fclose(m_impl->out);
}

bool TraceWriter::Ok() const { return m_impl->ok; }

int RunFile(const std::string& path, const std::string& tracePath, const FrameDriver& driver,
            const std::function<void(World&)>& prepare) {
    File file;
    ErrorList errors;
    if (!Read(path, file, errors)) {
        for (const LoadError& e : errors.Errors()) std::fprintf(stderr, "%s\n", e.Format().c_str());
        return 2;
    }
    // Opened after the scenario has been read, because opening with "w" empties an existing trace.
    // Declared before the world, so it is destroyed after it and still records what the world
    // emits while shutting down.
    TraceWriter writer(tracePath);
    if (!writer.Ok()) {
        std::fprintf(stderr, "nodreth: cannot write the trace to '%s'\n", tracePath.c_str());
        return 2;
    }
    World world;
    // Runs before the device settings and the first scene, so what it sets up is there when that
    // scene loads.
    if (prepare) prepare(world);
    const int code = Run(world, file, path, driver);
    // The language override is shared by the whole process, so it is dropped here for whatever
    // runs next.
    Platform::ResetSystemLanguage();
    return code;
}

} // namespace Engine::Scenario
