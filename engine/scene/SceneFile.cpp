/*
 * Turns a scene's JSON into a plan (the parsed document and its loaded assets), then turns that
 * plan into the objects of a Scene in steps that can be interrupted. ParseSceneFile does the first
 * half without a world; SceneBuild does the second, in the order objects, fields, rules. Building
 * objects fills the lists of fields and rules, so a field can refer to an object that stands later
 * in the file. Mistakes in the data are collected with their place and building goes on, so one
 * load can report many. The work lists point into the plan's document, which must stay in place
 * and unchanged until the last step.
 */
#include "engine/scene/SceneFile.h"

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/TypeRules.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldValue.h"
#include "engine/core/JsonRead.h"
#include "engine/scene/ModelInstance.h"
#include "engine/platform/Worker.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// A type that is not registered counts as no asset type, so its value is left out of the
// preloading.
bool IsAssetRefType(std::type_index cpp) {
    const TypeInfo* t = TypeRegistry::Instance().Find(cpp);
    return t && t->category == TypeCategory::Asset;
}

// Collects the asset paths a field value names, so that the worker can load them.
void CollectAssets(const nlohmann::json& v, const ValueType& type, std::map<std::string, std::type_index>& out) {
    // Values of the wrong shape are passed over silently: this pass has no error list, and
    // SetFields reads the same values again later. A path named twice is kept once, with the type
    // it was first seen with.
    switch (type.kind) {
    case ValueKind::AssetRef:
        if (v.is_string()) out.emplace(v.get<std::string>(), type.refCpp);
        break;
    case ValueKind::List:
        if (v.is_array())
            for (const auto& e : v) CollectAssets(e, *type.element, out);
        break;
    case ValueKind::SceneEvent:
    case ValueKind::SceneEventFloat:
    case ValueKind::SceneEventBool:
        if (!v.is_array()) break;
        for (const auto& call : v) {
            if (!call.is_object() || !call.contains("argument")) continue;
            // The JSON of an argument does not say whether a string is an asset path; only the
            // method's signature does. So a call without a usable type and method is skipped.
            if (!call.contains("type") || !call["type"].is_string() || !call.contains("method") || !call["method"].is_string()) continue;
            const TypeInfo* t = TypeRegistry::Instance().Find(call["type"].get<std::string>());
            const MethodInfo* m = t ? FindCallable(*t, call["method"].get<std::string>(), &call["argument"]) : nullptr;
            if (!m) continue;
            const nlohmann::json& argument = call["argument"];
            if (m->arg == ArgKind::Reference && IsAssetRefType(m->refCpp) && argument.is_string())
                out.emplace(argument.get<std::string>(), m->refCpp);
            // The equal sizes keep params[i] in range for every argument in the loop below.
            if (m->arg == ArgKind::List && argument.is_array() && argument.size() == m->params.size())
                for (size_t i = 0; i < argument.size(); ++i)
                    if (m->params[i].kind == ArgKind::Reference && IsAssetRefType(m->params[i].refCpp) && argument[i].is_string())
                        out.emplace(argument[i].get<std::string>(), m->params[i].refCpp);
        }
        break;
    default: break;
    }
}

// Deeper than any level needs; recursing over a generator's runaway
// nesting would overflow the stack instead of reporting it.
constexpr int MaxObjectDepth = 256;

// False when children nest deeper than MaxObjectDepth.
bool CollectObjectAssets(const nlohmann::json& object, std::map<std::string, std::type_index>& out, int depth = 1) {
    // A top-level object has depth 1, so 256 levels pass and the 257th gives false, which each
    // caller hands up at once.
    if (depth > MaxObjectDepth) return false;
    if (!object.is_object()) return true;
    if (object.contains("components") && object["components"].is_array()) {
        for (const auto& c : object["components"]) {
            // Components of a malformed or unregistered type are skipped here without a word;
            // AddComponent reports them when the scene is built.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const TypeInfo* t = TypeRegistry::Instance().Find(c["type"].get<std::string>());
            if (!t || !c.contains("fields") || !c["fields"].is_object()) continue;
            for (const auto& [name, value] : c["fields"].items())
                if (const FieldInfo* f = t->FindField(name)) CollectAssets(value, *f->type, out);
        }
    }
    if (object.contains("model") && object["model"].is_string())
        out.emplace(object["model"].get<std::string>(), std::type_index(typeid(Model)));
    if (object.contains("children") && object["children"].is_array())
        for (const auto& child : object["children"])
            if (!CollectObjectAssets(child, out, depth + 1)) return false;
    return true;
}

} // namespace

// The name must be a single path element: "Hall" resolves "scenes/Hall.json" and is shown as
// "assets/scenes/Hall.json", while "a/b", ".." and an empty name are refused. `display` is set
// only on success, `error` only describes a failure.
bool SceneFilePath(const std::string& name, std::string& absolute, std::string& display, std::string& error) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
        name == "..") {
        error = "'" + name + "' is not a scene name";
        return false;
    }
    if (!Assets::Resolve("scenes/" + name + ".json", absolute, error)) return false;
    display = "assets/scenes/" + name + ".json";
    return true;
}

bool SceneFileExists(const std::string& name, std::string& error) {
    std::string absolute, display;
    if (!SceneFilePath(name, absolute, display, error)) return false;
    // With an error code the query returns false instead of throwing. A directory of that name
    // counts as no scene file too.
    std::error_code ec;
    if (fs::is_regular_file(absolute, ec)) return true;
    error = "there is no scene file " + display;
    return false;
}

// The result is never null: a bad name gives a plan that holds just the name and the error, which
// SceneBuild then refuses to build.
std::shared_ptr<ScenePlan> ParseScene(AssetStore& store, const std::string& name, const Platform::CancelFlag* cancel) {
    // What the checks of its fields resolve (a scene a field names) is in this store's folder too.
    AssetStore::Using using_(store);
    std::string absolute, display, error;
    if (!SceneFilePath(name, absolute, display, error)) {
        auto plan = std::make_shared<ScenePlan>();
        plan->name = name;
        plan->errors.Add("", error);
        return plan;
    }
    auto plan = ParseSceneFile(store, absolute, display, cancel);
    plan->name = name;
    return plan;
}

std::shared_ptr<ScenePlan> ParseScene(const std::string& name) { return ParseScene(Assets::Current(), name); }

std::shared_ptr<ScenePlan> ParseSceneFile(const std::string& absolute, const std::string& display) {
    return ParseSceneFile(Assets::Current(), absolute, display);
}

// Every way out returns a plan, so callers look at its errors and not for null. The early returns
// come before any asset is loaded.
std::shared_ptr<ScenePlan> ParseSceneFile(AssetStore& store, const std::string& absolute, const std::string& display,
                                          const Platform::CancelFlag* cancel) {
    AssetStore::Using using_(store);
    auto plan = std::make_shared<ScenePlan>();
    plan->file = display;
    // "Hall.json" gives "Hall". ParseScene then puts the name it was asked for in its place.
    plan->name = fs::path(absolute).stem().string();
    plan->errors.SetFile(display);
    std::error_code ec;
    // Something that is there but no plain file is refused by the read, saying what it is.
    if (!fs::exists(absolute, ec)) {
        plan->errors.Add("", "there is no scene file");
        return plan;
    }
    if (!Json::ReadFile(absolute, FileKind::Scene, plan->document, plan->errors)) return plan;
    const auto& doc = plan->document;
    // The SceneBuild constructor indexes "objects" without checking, relying on this test.
    // contains() must come before [], because indexing a const JSON object with a missing key is
    // undefined.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        plan->errors.Add("objects", "a scene file is an object whose \"objects\" is a list of objects");
        return plan;
    }
    // Decode every asset here, off the main thread.
    std::map<std::string, std::type_index> wanted;
    // The whole tree is walked before the first load, so a scene that is nested too deep costs no
    // decoding.
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        if (!CollectObjectAssets(doc["objects"][i], wanted)) {
            plan->errors.Add(JsonIndex("objects", i),
                             "children nested deeper than " + std::to_string(MaxObjectDepth) + " levels");
            return plan;
        }
    }
    for (const auto& [path, type] : wanted) {
        // Checked before each asset, so a load already running is finished first. The plan then
        // lacks the remaining assets but carries no error for that.
        if (cancel && cancel->Cancelled()) break;
        ScenePlan::Preloaded p;
        // A failed load is no error of the plan yet. It is stored with a null asset and its
        // message, and FindAsset passes the message on to the place in the document that uses the
        // path.
        p.asset = store.Load(path, type, p.error);
        plan->assets.emplace(path, std::move(p));
    }
    return plan;
}

// ---- Building ---------------------------------------------------------------------

class SceneBuild::Context final : public ValueContext {
public:
    explicit Context(ScenePlan& plan) : m_plan(plan) {}

    // Looks up the whole path in `paths`, which CreateObject and AddModel fill. A path shared by
    // several objects is an error, not a silent choice of the first, though `paths` does hold the
    // first.
    Ref<SceneObject> FindObject(std::string_view path, std::string& error) override {
        auto it = paths.find(std::string(path));
        if (it == paths.end()) {
            error = "no object '" + std::string(path) + "' in this scene";
            return {};
        }
        if (duplicated.count(it->first)) {
            error = "object path '" + std::string(path) + "' names more than one object: rename one";
            return {};
        }
        return Ref<SceneObject>(it->second);
    }

    // `expected` matters only when the path is not in the plan. An entry already there is returned
    // whatever its type, so the caller must check what it gets, as AddModel does with its
    // dynamic_cast.
    std::shared_ptr<Asset> FindAsset(const std::string& path, std::type_index expected, std::string& error) override {
        auto it = m_plan.assets.find(path);
        if (it == m_plan.assets.end()) {
            // Not foreseen by the worker (a type registered late): load it here.
            ScenePlan::Preloaded p;
            p.asset = Assets::Load(path, expected, p.error);
            // A failed load is stored as well, so a second use of the same path repeats the
            // message without trying the load again. Storing it in the plan also lets TakeScene
            // hold the asset.
            it = m_plan.assets.emplace(path, std::move(p)).first;
        }
        if (!it->second.asset) error = it->second.error;
        return it->second.asset;
    }

    std::unordered_map<std::string, SceneObject*> paths;
    std::unordered_set<std::string> duplicated;

private:
    ScenePlan& m_plan;
};

// m_errors starts as a copy of the plan's errors, and the build adds to the copy. It is read
// through m_plan, as `plan` has been moved from by then, so m_plan must stay declared before
// m_errors.
SceneBuild::SceneBuild(World& world, std::shared_ptr<ScenePlan> plan)
    : m_world(world), m_plan(std::move(plan)), m_errors(m_plan->errors) {
    m_scene = std::make_unique<Scene>(world, m_plan->name, false);
    // The context keeps a reference to the plan, not a share of it, so no step may run once
    // ReleasePlan has given the plan away.
    m_context = std::make_unique<Context>(*m_plan);
    // A plan with errors goes straight to Done with an empty scene. Done therefore means there is
    // nothing left to do, not that the build succeeded.
    if (!m_errors.Empty()) {
        m_phase = Phase::Done;
        return;
    }
    const auto& objects = m_plan->document["objects"];
    for (size_t i = 0; i < objects.size(); ++i) m_objects.push_back({&objects[i], JsonIndex("objects", i), nullptr});
}

SceneBuild::~SceneBuild() {
    // A scene that was never taken (errors, or an abandoned load) simply
    // goes: no hook ever ran on it and no service knows its objects.
    m_scene.reset();
}

// The scene takes its own share of every loaded asset, so the assets outlive the plan. This reads
// m_plan, so it has to come before ReleasePlan; afterwards m_scene is null.
std::unique_ptr<Scene> SceneBuild::TakeScene() {
    for (auto& [path, preloaded] : m_plan->assets)
        if (preloaded.asset) m_scene->HeldAssets().push_back(preloaded.asset);
    return std::move(m_scene);
}

// The clock never reaches this deadline, so the single Step runs through to Done.
void SceneBuild::Run() { Step(std::chrono::steady_clock::time_point::max()); }

// One call may pass through several phases. The phase and the next index of each list are members,
// so the following call goes on where this one stopped. True means finished, with or without
// errors.
bool SceneBuild::Step(std::chrono::steady_clock::time_point deadline) {
    // What the build loads or resolves (an asset the worker did not foresee,
    // the checks of fields) is its world's, whichever world is current.
    AssetStore::Using using_(Assets::Of(m_world));
    // Nothing may come to life while we build; the loader resumes activation
    // only when the whole scene is there.
    m_world.SuspendActivation();
    Scene none(m_world, "", false);
    int sinceCheck = 0;
    auto outOfTime = [&] {
        // The clock is read once per 32 items, counted across the phases. Even a deadline already
        // past lets 32 items through, so repeated calls always get to the end.
        if (++sinceCheck < 32) return false;
        sinceCheck = 0;
        return std::chrono::steady_clock::now() >= deadline;
    };
    bool paused = false;
    // BuildObject appends children to m_objects, so the size is compared afresh each time and the
    // phase ends only when no object is left.
    while (!paused && m_phase == Phase::Objects) {
        if (m_nextObject == m_objects.size()) {
            m_phase = Phase::Fields;
            break;
        }
        BuildObject(m_objects[m_nextObject++]);
        paused = outOfTime();
    }
    while (!paused && m_phase == Phase::Fields) {
        if (m_nextFields == m_fields.size()) {
            m_phase = Phase::Rules;
            break;
        }
        // SetFields can take its entry by reference because nothing is added to m_fields in this
        // phase.
        SetFields(m_fields[m_nextFields++]);
        paused = outOfTime();
    }
    // Rules look at other objects and at references, so they wait for every field.
    while (!paused && m_phase == Phase::Rules) {
        if (m_nextRules == m_rules.size()) {
            m_phase = Phase::Done;
            break;
        }
        CheckRules(m_rules[m_nextRules++]);
        paused = outOfTime();
    }
    // Resuming with an empty scene only lifts the suspension.
    m_world.ResumeActivation(none);
    return m_phase == Phase::Done;
}

// Children go to the end of the work list instead of being built by recursion, so the tree is
// built level by level: with A holding A1, followed by B, the order is A, B, A1. A parent thus
// exists before its children are built. An entry that is no JSON object is reported and its
// contents are not looked at.
void SceneBuild::BuildObject(PendingObject pending) {
    const nlohmann::json& o = *pending.json;
    const std::string& where = pending.where;
    if (!o.is_object()) {
        m_errors.Add(where, "an object must be a JSON object with at least a \"name\"");
        return;
    }
    static const std::unordered_set<std::string> kKeys = {"name", "tag", "layer", "active", "transform", "model", "components", "children"};
    // A misspelt key such as "componets" would otherwise be ignored unnoticed. It is only
    // reported; the known keys are still read.
    for (const auto& [key, value] : o.items())
        if (!kKeys.count(key)) m_errors.Add(JsonKey(where, key), "unknown key '" + key + "' of an object");
    SceneObject& object = CreateObject(o, pending);
    ReadObjectFlags(o, where, object);
    if (o.contains("transform")) ReadTransform(o["transform"], JsonKey(where, "transform"), object);
    // Before the components and any field: every node's path exists by the
    // time references are resolved.
    if (o.contains("model")) AddModel(o["model"], JsonKey(where, "model"), object);
    if (o.contains("components")) AddComponents(o["components"], JsonKey(where, "components"), object);
    if (o.contains("children")) {
        const auto& list = o["children"];
        if (!list.is_array()) {
            m_errors.Add(JsonKey(where, "children"), "expected a list of objects");
        } else {
            for (size_t i = 0; i < list.size(); ++i)
                m_objects.push_back({&list[i], JsonIndex(JsonKey(where, "children"), i), &object});
        }
    }
}

SceneObject& SceneBuild::CreateObject(const nlohmann::json& o, const PendingObject& pending) {
    const std::string& where = pending.where;
    // A nameless object is still built, so that the rest of it is checked
    // too; the scene is refused anyway and nothing can refer to it.
    const bool named = o.contains("name") && o["name"].is_string() && !o["name"].get<std::string>().empty();
    if (!named) m_errors.Add(JsonKey(where, "name"), "an object needs a \"name\" (a non-empty string)");
    const std::string name = named ? o["name"].get<std::string>() : std::string("(no name)");
    if (name.find('/') != std::string::npos) m_errors.Add(JsonKey(where, "name"), "an object name cannot hold '/'");

    SceneObject& object =
        m_world.CreateObject(name, pending.parent ? &pending.parent->GetTransform() : nullptr, m_scene.get());
    const std::string path = object.Path();
    // Two siblings called "Lamp" are no error in themselves: the first keeps the path, which is
    // marked as duplicated, and only a reference to it fails. Objects without a name are left out
    // of both tables.
    if (named && !m_context->paths.emplace(path, &object).second) m_context->duplicated.insert(path);
    return object;
}

// A missing key leaves the object's own default, while a key with the wrong type is an error and
// changes nothing.
void SceneBuild::ReadObjectFlags(const nlohmann::json& o, const std::string& where, SceneObject& object) {
    if (o.contains("tag")) {
        if (o["tag"].is_string()) object.SetTag(o["tag"].get<std::string>());
        else m_errors.Add(JsonKey(where, "tag"), "expected a string");
    }
    if (o.contains("layer")) {
        // The range is tested in 64 bits before narrowing to int, where 4294967296 could turn into
        // a valid 0. A number written as 3.0 is refused because JSON parses it as floating point.
        if (o["layer"].is_number_integer() && o["layer"].get<int64_t>() >= 0 && o["layer"].get<int64_t>() < 32)
            object.SetLayer(o["layer"].get<int>());
        else m_errors.Add(JsonKey(where, "layer"), "expected a whole number from 0 to 31");
    }
    if (o.contains("active")) {
        if (o["active"].is_boolean()) object.SetActive(o["active"].get<bool>());
        else m_errors.Add(JsonKey(where, "active"), "expected a bool");
    }
}

void SceneBuild::ReadTransform(const nlohmann::json& t, const std::string& tw, SceneObject& object) {
    if (!t.is_object()) {
        m_errors.Add(tw, "expected an object with \"position\", \"rotation\" (Euler degrees) and \"scale\"");
        return;
    }
    // A missing "position" or "scale" keeps what the object has, but the angles start at zero, so
    // a transform without "rotation" sets the rotation to zero.
    Vector3 position = object.GetTransform().LocalPosition(), euler(0.0f), scale = object.GetTransform().LocalScale();
    for (const auto& [key, value] : t.items()) {
        Vector3* target = key == "position" ? &position : key == "rotation" ? &euler : key == "scale" ? &scale : nullptr;
        if (!target) {
            m_errors.Add(JsonKey(tw, key), "unknown key '" + key + "' of a transform");
            continue;
        }
        ReadValue(value, ValueTypeOf<Vector3>(), target, *m_context, JsonKey(tw, key), m_errors);
    }
    // Applied after the loop, so the order of the keys in the file makes no difference.
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalEulerAngles(euler);
    object.GetTransform().SetLocalScale(scale);
}

// A value that is no string, an asset that cannot be loaded and an asset of another type each get
// their own message, and the object then stays without a model.
void SceneBuild::AddModel(const nlohmann::json& value, const std::string& mw, SceneObject& object) {
    std::string error;
    std::shared_ptr<Asset> asset;
    if (!value.is_string()) m_errors.Add(mw, "expected the path of a .glb or .gltf model under assets/");
    else if (!(asset = m_context->FindAsset(value.get<std::string>(), typeid(Model), error))) m_errors.Add(mw, error);
    else if (auto* model = dynamic_cast<Model*>(asset.get())) {
        auto& instance = object.AddComponent<ModelInstance>();
        instance.m_model = Ref<Model>(model);
        // The nodes enter the same path table as the file's objects, so fields can refer to them.
        // Children from the file are still waiting in the work list; one whose path equals a
        // node's comes second and makes that path ambiguous.
        for (SceneObject* node : instance.Build(m_scene.get())) {
            const std::string nodePath = node->Path();
            if (!m_context->paths.emplace(nodePath, node).second) m_context->duplicated.insert(nodePath);
        }
    } else m_errors.Add(mw, "'" + value.get<std::string>() + "' is not a model");
}

void SceneBuild::AddComponents(const nlohmann::json& list, const std::string& cw, SceneObject& object) {
    if (!list.is_array()) {
        m_errors.Add(cw, "expected a list of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) AddComponent(list[i], JsonIndex(cw, i), object);
}

// Creates the component but leaves its values alone, queueing them for the Fields phase. Without a
// usable type there is nothing to create, so those errors end the work on this entry; later ones
// let it go on.
void SceneBuild::AddComponent(const nlohmann::json& c, const std::string& w, SceneObject& object) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        m_errors.Add(w, "a component is an object with a \"type\" string");
        return;
    }
    for (const auto& [key, value] : c.items())
        if (key != "type" && key != "enabled" && key != "fields")
            m_errors.Add(JsonKey(w, key), "unknown key '" + key + "' of a component (fields go in \"fields\")");
    std::string why;
    const TypeInfo* type = TypeRegistry::Instance().Find(c["type"].get<std::string>(), &why);
    if (!type) {
        m_errors.Add(JsonKey(w, "type"), why);
        return;
    }
    // A type without a `create` function cannot be instantiated, so this has to be ruled out
    // before AddComponent is called with it.
    if (type->category != TypeCategory::Component || !type->create) {
        m_errors.Add(JsonKey(w, "type"), type->name + " is not a concrete component type");
        return;
    }
    Component& component = object.AddComponent(*type);
    // Queued even when the component has no "fields", so that rules are checked against default
    // values too.
    m_rules.push_back({&component, w});
    if (c.contains("enabled")) {
        if (c["enabled"].is_boolean()) component.SetEnabled(c["enabled"].get<bool>());
        else m_errors.Add(JsonKey(w, "enabled"), "expected a bool");
    }
    // Events name their owner in the trace even when nothing is wired.
    for (const FieldInfo* f : type->AllFields()) {
        // The static_cast below relies on the field being one of these three event kinds.
        // CollectAssets lists the same three.
        const ValueKind k = f->type->kind;
        if (k == ValueKind::SceneEvent || k == ValueKind::SceneEventFloat || k == ValueKind::SceneEventBool)
            static_cast<SceneEventBase*>(f->address(component))->SetTraceName(&component, f->name);
    }
    if (c.contains("fields")) {
        if (c["fields"].is_object()) m_fields.push_back({&component, &c["fields"], JsonKey(w, "fields")});
        else m_errors.Add(JsonKey(w, "fields"), "expected an object of field values");
    }
}

// Each error is placed by its full path, for example "objects[0].components[1].fields.speed". An
// unknown field is reported and the others are still set.
void SceneBuild::SetFields(const PendingFields& pending) {
    const TypeInfo& type = *pending.component->Type();
    for (const auto& [name, value] : pending.fields->items()) {
        const std::string where = JsonKey(pending.where, name);
        const FieldInfo* f = type.FindField(name);
        if (!f) {
            m_errors.Add(where, "unknown field '" + name + "' of " + type.name);
            continue;
        }
        // The value is written straight into the component's memory, with the field's type saying
        // how to read it. References are resolved through the context, which knows every object by
        // now.
        ReadValue(value, *f->type, f->address(*pending.component), *m_context, where, m_errors);
    }
}

void SceneBuild::CheckRules(const PendingRules& pending) {
    RuleReport report;
    // The qualifier is needed: inside this class the plain name finds the member function, which
    // hides the free one.
    Engine::CheckRules(*pending.component->Type(), *pending.component, report);
    for (const auto& p : report.Problems()) {
        // A problem without a field belongs to the component itself, such as
        // "objects[0].components[1]". One with a field gets the same path that SetFields builds,
        // which the comparison below depends on.
        const std::string where = p.field.empty() ? pending.where : JsonKey(JsonKey(pending.where, "fields"), p.field);
        // A field whose value was refused keeps its default: a rule on it would only repeat the error.
        const auto& known = m_errors.Errors();
        // The list is fetched again for each problem and includes those just added, so of several
        // problems with one field only the first is reported. Problems of the component as a whole
        // are all kept.
        if (!p.field.empty() && std::any_of(known.begin(), known.end(), [&](const LoadError& e) { return e.where == where; })) continue;
        m_errors.Add(where, p.message);
    }
}

} // namespace Engine
