/*
 * Holds the one table of device keys, step kinds and expectation readers that a run looks its
 * names up in, with the helpers the steps use to find objects and read values. The Register
 * functions at the end write into that table, so an entry under a name already taken, built-in or
 * not, replaces the earlier one. Lookups report failure by a false or an empty Ref with `error`
 * filled in, which a step handler can hand straight on to the runner.
 */
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/scene/FieldValue.h"

#include <cmath>

namespace Engine::Scenario {

namespace Detail {

// The built-ins go into a local Registry and not through RegisterStep, which would call back in
// here while `r` is still being initialised.
Registry& TheRegistry() {
    static Registry r = [] {
        Registry built;
        RegisterBuiltInSteps(built);
        RegisterExpectStep(built);
        return built;
    }();
    return r;
}

ScreenshotTaker& Screenshots() {
    static ScreenshotTaker taker;
    return taker;
}

bool NeedString(const nlohmann::json& step, const char* key, std::string& error) {
    if (step.contains(key) && step[key].is_string() && !step[key].get<std::string>().empty()) return true;
    error = std::string("needs \"") + key + "\" (a string)";
    return false;
}

// On false the caller must not read `component` or `type`: they are untouched when the object
// itself is not found.
bool FindTarget(Context& c, const nlohmann::json& step, SceneObject*& object, Component*& component,
                const TypeInfo*& type, std::string& error) {
    object = c.FindObject(step["object"].get<std::string>(), error).TryGet();
    if (!object) return false;
    component = nullptr;
    type = nullptr;
    const std::string typeName = step["type"].get<std::string>();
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

bool ReadRegistered(Component& component, const TypeInfo& type, const std::string& name, nlohmann::json& out,
                    std::string& error) {
    if (const FieldInfo* f = type.FindField(name)) {
        out = WriteValue(*f->type, f->address(component));
        return true;
    }
    if (const StateInfo* st = type.FindState(name)) {
        if (st->type) st->read(component, [&](const void* value) { out = WriteValue(*st->type, value); });
        else out = st->json(component);
        return true;
    }
    error = "unknown field or state '" + name + "' of " + type.name;
    return false;
}

nlohmann::json Rounded(Vector3 v) {
    // Works in double so the written number stays short: 0.1f widens to about 0.10000000149, times
    // 1e4 rounds to 1000, and comes back as 0.1.
    auto r = [](float f) {
        const double d = std::round(static_cast<double>(f) * 1e4) / 1e4;
        return d == 0.0 ? 0.0 : d; // no "-0"
    };
    return {r(v.x), r(v.y), r(v.z)};
}

} // namespace Detail

Ref<SceneObject> Context::FindObject(const std::string& path, std::string& error) const {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (Scene* scene : world.Scenes()) {
        for (SceneObject* o : scene->RootObjects()) {
            if (o->Name() != root) continue;
            if (slash == std::string::npos) return Ref<SceneObject>(o);
            // For "A/B/C" the root is "A" and the search below it is for "B/C". A root without
            // that child does not end the search, as a later root or scene may hold another "A"
            // that has it.
            if (Ref<Transform> t = o->GetTransform().Find(path.substr(slash + 1))) return Ref<SceneObject>(t->Object());
        }
    }
    error = "no object '" + path + "' in the loaded scenes";
    return {};
}

void SetScreenshotTaker(ScreenshotTaker taker) { Detail::Screenshots() = std::move(taker); }

void RegisterDeviceKey(const std::string& name, DeviceHandler handler, DeviceCheck check) {
    Detail::TheRegistry().device[name] = {std::move(handler), std::move(check)};
}

void RegisterStep(const std::string& kind, StepHandler run, StepCheck check) {
    Detail::TheRegistry().steps[kind] = {std::move(run), std::move(check)};
}

void RegisterExpectation(const std::string& key, ExpectReader read) {
    Detail::TheRegistry().expectations[key] = std::move(read);
}

} // namespace Engine::Scenario
