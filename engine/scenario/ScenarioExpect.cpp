// The `expect` step: reads one thing the game shows or keeps, compares it
// with the expected value and traces both. A failed expectation is logged
// as an error and the run goes on, so that one run reports every failure;
// the run then ends with exit code 1.
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/scene/FieldValue.h"
#include "engine/core/JsonRead.h"

#include <cmath>

namespace Engine::Scenario::Detail {

namespace {

// Supplies the run and check halves of one step kind. CheckExpect settles the step's shape while
// the scenario file is read, which lets RunExpect and ExpectObject convert values without testing
// their types again. Both of those build an observed JSON value and hand it to Compare, which
// traces it and counts a mismatch in the run's Context. A mismatch still returns true; false is
// for a subject that could not be read at all, with the reason in `error`.
constexpr double DefaultTolerance = 1e-4;

// A key added here needs its own arm in ExpectObject, whose last arm reads whatever is not one of
// the first three as the rotation.
const char* const ObjectKeys[] = {"active", "activeSelf", "position", "rotation"};

// Numbers match within `tolerance`; lists element by element.
bool Matches(const nlohmann::json& expected, const nlohmann::json& observed, double tolerance) {
    // The limit is inclusive, and whole numbers mix with fractions: with the default tolerance an
    // expected 2 matches 2.00005 but not 2.001.
    if (expected.is_number() && observed.is_number())
        return std::fabs(expected.get<double>() - observed.get<double>()) <= tolerance;
    if (expected.is_array() && observed.is_array()) {
        if (expected.size() != observed.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!Matches(expected[i], observed[i], tolerance)) return false;
        return true;
    }
    // An object need only hold the expected keys: an animator's parameters
    // are checked a few at a time.
    if (expected.is_object() && observed.is_object()) {
        // The key is looked for first because indexing a const JSON object by a missing key is
        // undefined. Expecting {"Speed": 1} passes against {"Speed": 1, "Jump": false}, and an
        // empty object passes against any object.
        for (const auto& [key, value] : expected.items())
            if (!observed.contains(key) || !Matches(value, observed[key], tolerance)) return false;
        return true;
    }
    // Strings, booleans, null and pairs of different kinds end here, so an expected 1 does not
    // match true.
    return expected == observed;
}

// True when every key of `filter` is in `line` with an equal value.
bool LineMatches(const nlohmann::json& filter, const nlohmann::json& line) {
    // No tolerance applies here, and a nested object must be equal in all its keys, unlike in
    // Matches. An empty filter would match any line, which is why CheckExpect refuses one.
    for (const auto& [key, value] : filter.items())
        if (!line.contains(key) || line[key] != value) return false;
    return true;
}

// One comparison: traces it and counts a failure.
void Compare(Context& c, const nlohmann::json& step, const std::string& subject, const nlohmann::json& expected,
             const nlohmann::json& observed) {
    const double tolerance = step.value("tolerance", DefaultTolerance);
    const bool passed = Matches(expected, observed, tolerance);
    Trace::Emit("expect", {{"step", c.stepWhere},
                           {"subject", subject},
                           {"expected", expected},
                           {"observed", observed},
                           {"passed", passed}});
    if (passed) return;
    ++c.failedExpectations;
    Log::Error(c.fileName + ": " + c.stepWhere + " (expect): " + subject + ": expected " + Json::Excerpt(expected, 200) +
               ", observed " + Json::Excerpt(observed, 200));
}

// The registered key the step names, if any.
const std::string* RegisteredKey(const Registry& r, const nlohmann::json& step) {
    // The pointer is to the key held in the registry, not to a loop copy, so it stays good for as
    // long as that entry does.
    for (const auto& [key, reader] : r.expectations)
        if (step.contains(key)) return &key;
    return nullptr;
}

// Without "type", one step may compare several of the object's own values, each with its own trace
// line and its own failure. With "type" it makes a single comparison: "enabled" when present, even
// if "field" is there too, otherwise "field".
bool ExpectObject(Context& c, const nlohmann::json& step, std::string& error) {
    const std::string path = step["object"].get<std::string>();
    if (!step.contains("type")) {
        Ref<SceneObject> object = c.FindObject(path, error);
        if (!object) return false;
        const Transform& t = object->GetTransform();
        for (const char* key : ObjectKeys) {
            if (!step.contains(key)) continue;
            const std::string k = key;
            const nlohmann::json observed = k == "active"       ? nlohmann::json(object->ActiveInHierarchy())
                                            : k == "activeSelf" ? nlohmann::json(object->ActiveSelf())
                                            : k == "position"   ? Rounded(t.Position())
                                                                : Rounded(t.EulerAngles());
            Compare(c, step, path + " " + k, step[key], observed);
        }
        return true;
    }
    SceneObject* object;
    Component* component;
    const TypeInfo* type;
    if (!FindTarget(c, step, object, component, type, error)) return false;
    // FindTarget can succeed without a component, when the type names the scene object itself. The
    // lines below dereference the component, so the step has to stop here.
    if (!component) {
        error = "type \"SceneObject\" reads an object: give \"active\", \"activeSelf\", \"position\" or \"rotation\" "
                "without \"type\"";
        return false;
    }
    if (step.contains("enabled")) {
        Compare(c, step, path + " " + type->shortName + ".enabled", step["enabled"], component->Enabled());
        return true;
    }
    const std::string name = step["field"].get<std::string>();
    nlohmann::json observed;
    if (!ReadRegistered(*component, *type, name, observed, error)) return false;
    Compare(c, step, path + " " + type->shortName + "." + name, step["value"], observed);
    return true;
}

// Looks keys up in the registry as it stands while the file is read, so an expectation must be
// registered before then.
bool CheckExpect(const nlohmann::json& step, std::string& error) {
    const Registry& r = TheRegistry();
    const std::string* registered = RegisteredKey(r, step);
    // A step with both "object" and "scene" counts 2 and one with no subject counts 0; both are
    // refused. The branches below rely on this when they test one subject and ignore the others.
    const int subjects = static_cast<int>(step.contains("object")) + static_cast<int>(step.contains("scene")) +
                         static_cast<int>(step.contains("trace")) + static_cast<int>(registered != nullptr);
    if (subjects != 1) {
        std::string keys = "\"object\", \"scene\", \"trace\"";
        for (const auto& [key, reader] : r.expectations) keys += ", \"" + key + "\"";
        error = "names one thing to read: " + keys;
        return false;
    }
    if (step.contains("tolerance") && !(step["tolerance"].is_number() && step["tolerance"].get<double>() >= 0.0)) {
        error = "\"tolerance\" must be a number, 0 or more";
        return false;
    }
    if (step.contains("trace")) {
        if (!step["trace"].is_object() || step["trace"].empty()) {
            error = "\"trace\" must be an object of keys a trace line must have, as {\"event\": \"shown\"}";
            return false;
        }
        // A count written as 3.0 is refused too, since JSON keeps it as a fraction.
        if (!step.contains("count") || !step["count"].is_number_integer() || step["count"].get<int64_t>() < 0) {
            error = "with \"trace\" needs \"count\" (a whole number, 0 or more)";
            return false;
        }
        return true;
    }
    if (step.contains("scene")) {
        if (!NeedString(step, "scene", error)) return false;
        if (step.contains("loaded") && !step["loaded"].is_boolean()) {
            error = "\"loaded\" must be true or false";
            return false;
        }
        return true;
    }
    if (registered) {
        if (!NeedString(step, registered->c_str(), error)) return false;
        // Only presence is tested, because null is a valid expected value: it is what "pref" reads
        // for a key that is not stored.
        if (!step.contains("value")) {
            error = "needs \"value\": what \"" + *registered + "\" should read";
            return false;
        }
        return true;
    }
    if (!NeedString(step, "object", error)) return false;
    if (!step.contains("type")) {
        // One of the four keys is enough and its type is not checked: "active": 1 gets through
        // here, then fails at run time against a boolean.
        for (const char* key : ObjectKeys)
            if (step.contains(key)) return true;
        error = "on an object needs \"active\", \"activeSelf\", \"position\" or \"rotation\", or \"type\" with "
                "\"field\" and \"value\" (or \"enabled\")";
        return false;
    }
    if (!NeedString(step, "type", error)) return false;
    if (step.contains("enabled")) {
        if (step["enabled"].is_boolean()) return true;
        error = "\"enabled\" must be true or false";
        return false;
    }
    if (!NeedString(step, "field", error)) return false;
    if (!step.contains("value")) {
        error = "needs \"value\": what the field should read";
        return false;
    }
    return true;
}

bool RunExpect(Context& c, const nlohmann::json& step, std::string& error) {
    if (step.contains("object")) return ExpectObject(c, step, error);
    if (step.contains("trace")) {
        const nlohmann::json& filter = step["trace"];
        int64_t count = 0;
        // Counting ends before Compare emits this step's own line, so the step does not count
        // itself.
        for (const nlohmann::json& line : c.traceLines)
            if (LineMatches(filter, line)) ++count;
        Compare(c, step, "trace lines " + filter.dump(), step["count"], count);
        return true;
    }
    if (step.contains("scene")) {
        const std::string name = step["scene"].get<std::string>();
        // Persistent scenes are passed over, so naming one reads as not loaded. Without "loaded"
        // the step expects true.
        bool loaded = false;
        for (const Scene* scene : c.world.Scenes())
            if (!scene->IsPersistent() && scene->Name() == name) loaded = true;
        Compare(c, step, "scene " + name + " loaded", step.value("loaded", true), loaded);
        return true;
    }
    const Registry& r = TheRegistry();
    // RegisteredKey may return null, but CheckExpect has already refused a step with no subject,
    // and the other three were handled above.
    const std::string& key = *RegisteredKey(r, step);
    nlohmann::json observed;
    if (!r.expectations.at(key)(c, step, observed, error)) return false;
    Compare(c, step, key + " " + step[key].get<std::string>(), step["value"], observed);
    return true;
}

} // namespace

void RegisterExpectStep(Registry& r) { r.steps["expect"] = {RunExpect, CheckExpect}; }

} // namespace Engine::Scenario::Detail
