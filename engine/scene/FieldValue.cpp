/*
 * Turns JSON into values in typed storage and back again, steered by the registry's type and
 * method descriptions instead of code per type. ReadValue switches on the field's kind and
 * recurses for lists; references are paths that a ValueContext resolves, and event fields pass
 * their entries to ReadWiredCall. That one picks a method with FindCallable, its target with
 * FindComponentOf and a fixed argument with ReadArgument. Where later checks can still run,
 * reading goes on after a problem, so one load reports several. WriteValue and WriteArgument
 * produce the forms the readers take.
 */
#include "engine/scene/FieldValue.h"

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRules.h"
#include "engine/core/JsonRead.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// The order of the tests matters: whole numbers are also numbers, so they must be asked about
// first. 3 gives "a whole number", 3.0 gives "a number".
const char* JsonTypeName(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a bool";
    if (v.is_number_integer()) return "a whole number";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    return "an object";
}

std::string Expected(const ValueType& type, const nlohmann::json& got) {
    return "expected " + type.Describe() + ", got " + JsonTypeName(got);
}

// A number a float holds: 1e39 would become infinity (and a position of
// infinity poisons physics and rendering), not a clear error.
bool ReadFloat(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is tested while the value is still a double, since after the cast it would be too
    // late. A refused number leaves `out` untouched, which lets ReadValue pass the field itself as
    // the target.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// A whole number an int32_t holds; JSON's unsigned 64-bit numbers would wrap.
bool ReadInt32(const nlohmann::json& v, int32_t& out) {
    // 5.0 is stored as a floating-point number and is refused here, even though its value is
    // whole.
    if (!v.is_number_integer()) return false;
    // The parser stores numbers without a minus sign as unsigned, so 3000000000 is refused by this
    // branch and -3000000000 by the signed one below. After both, the cast at the end cannot lose
    // anything.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    } else if (v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
               v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(v.get<int64_t>());
    return true;
}

// Elements are written as they are read, so a bad third element leaves the first two already
// stored. Callers therefore pass a local array and copy it to the real target after success. A
// list shorter than maxCount leaves the remaining entries as the caller set them.
bool ReadFloats(const nlohmann::json& v, float* out, size_t minCount, size_t maxCount) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    return true;
}

// A type the registry does not know counts as no asset, and RefKindOf then takes it for a
// component.
bool IsAssetType(std::type_index cpp) {
    const TypeInfo* t = TypeRegistry::Instance().Find(cpp);
    return t && t->category == TypeCategory::Asset;
}

std::string TypeLabel(std::type_index cpp) {
    const TypeInfo* t = TypeRegistry::Instance().Find(cpp);
    return t ? t->name : DemangledName(cpp.name());
}

// A reference to an object, transform, component or asset, as a path.
Referable* ResolveReference(const nlohmann::json& v, ValueKind kind, std::type_index refCpp,
                            bool (*accepts)(const Referable&), ValueContext& context, std::string& error,
                            std::shared_ptr<Asset>* heldAsset = nullptr) {
    if (!v.is_string()) {
        error = std::string("expected a path (string) or null, got ") + JsonTypeName(v);
        return nullptr;
    }
    // From here the kind decides what the path means: for an asset reference it names the asset,
    // for the other three it names a scene object, from which the transform or a component is then
    // taken.
    const std::string path = v.get<std::string>();
    if (kind == ValueKind::AssetRef) {
        std::shared_ptr<Asset> asset = context.FindAsset(path, refCpp, error);
        if (!asset) return nullptr;
        // FindAsset was already told the expected type; this second test asks the asset itself, by
        // its dynamic type, and the message names what was really found.
        if (accepts && !accepts(*asset)) {
            error = "asset '" + path + "' is " + WithArticle(TypeLabel(typeid(*asset))) + ", not " + WithArticle(TypeLabel(refCpp));
            return nullptr;
        }
        if (heldAsset) *heldAsset = asset;
        return asset.get();
    }
    Ref<SceneObject> object = context.FindObject(path, error);
    if (!object) return nullptr;
    if (kind == ValueKind::ObjectRef) return object.Get();
    if (kind == ValueKind::TransformRef) return &object->GetTransform();
    // A component has no path of its own, so the object's path stands for its first live component
    // that `accepts` lets through. With two that match, the earlier one in the component list
    // wins. Without an `accepts` function the first live component is taken.
    for (const auto& c : object->Components()) {
        if (c->IsAlive() && (!accepts || accepts(*c))) return c.get();
    }
    error = "object '" + path + "' has no component of type " + TypeLabel(refCpp);
    return nullptr;
}

// Method parameters carry just a C++ type, unlike fields, whose ValueType already states its
// reference kind. This derives the kind so that both can share ResolveReference. Whatever is
// neither object, transform nor asset is treated as a component.
ValueKind RefKindOf(std::type_index cpp) {
    if (cpp == typeid(SceneObject)) return ValueKind::ObjectRef;
    if (cpp == typeid(Transform)) return ValueKind::TransformRef;
    if (IsAssetType(cpp)) return ValueKind::AssetRef;
    return ValueKind::ComponentRef;
}

// The reverse of ResolveReference: transforms and components give the path of the object they sit
// on, because that is the form the reader expects. Null gives an empty string, which the writers
// turn into JSON null.
std::string PathOf(const Referable* r) {
    if (!r) return {};
    if (const auto* o = dynamic_cast<const SceneObject*>(r)) return o->Path();
    if (const auto* t = dynamic_cast<const Transform*>(r)) return t->Object().Path();
    if (const auto* c = dynamic_cast<const Component*>(r)) return c->Object().Path();
    if (const auto* a = dynamic_cast<const Asset*>(r)) return a->Path();
    return {};
}

} // namespace

// ---- Built-in callables ---------------------------------------------------------

const MethodInfo& SetActiveMethod() {
    // Built once, on the first call, and kept for the rest of the program, so the address can be
    // stored in a WiredCall without anyone owning it.
    static const MethodInfo m = [] {
        MethodInfo info;
        info.name = "SetActive";
        info.arg = ArgKind::Bool;
        info.params = {ParamInfo{ArgKind::Bool}};
        // The reference cast throws std::bad_cast if the target is not a SceneObject, so a caller
        // must pair this method with an object target, as ReadWiredCall does.
        info.invoke = [](Referable& self, const Argument& a) { dynamic_cast<SceneObject&>(self).SetActive(a.b); };
        return info;
    }();
    return m;
}

const MethodInfo& SetEnabledMethod() {
    static const MethodInfo m = [] {
        MethodInfo info;
        info.name = "SetEnabled";
        info.arg = ArgKind::Bool;
        info.params = {ParamInfo{ArgKind::Bool}};
        info.invoke = [](Referable& self, const Argument& a) { dynamic_cast<Component&>(self).SetEnabled(a.b); };
        return info;
    }();
    return m;
}

const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name) {
    // The type's own methods come first, so a component that registers its own "SetEnabled"
    // replaces the built-in one.
    if (const MethodInfo* m = type.FindMethod(name)) return m;
    if (name == "SetEnabled" && type.category != TypeCategory::Asset) return &SetEnabledMethod();
    return nullptr;
}

namespace {
// Searches the type's own methods before its bases, going deep into one base before trying the
// next. A derived method thus hides a base method of the same name and parameter count, while one
// with a different count stays reachable.
const MethodInfo* FindOverload(const TypeInfo& type, std::string_view name, size_t count) {
    for (const MethodInfo& m : type.methods)
        if (m.name == name && m.params.size() == count) return &m;
    for (const auto& b : type.baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (const MethodInfo* m = FindOverload(*base, name, count)) return m;
    return nullptr;
}
bool FitsParam(ArgKind kind, std::type_index refCpp, const nlohmann::json& v);
bool Fits(const MethodInfo& m, const nlohmann::json* argument) {
    // A call without an argument fits just a method that takes none. With Play() and Play(float)
    // registered, leaving the argument out picks Play().
    if (!argument) return m.arg == ArgKind::None;
    const nlohmann::json& v = *argument;
    if (m.arg != ArgKind::List) return FitsParam(m.arg, m.refCpp, v);
    // One element per parameter, each fitting its own.
    if (!v.is_array() || v.size() != m.params.size()) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!FitsParam(m.params[i].kind, m.params[i].refCpp, v[i])) return false;
    return true;
}
// Looks at the parameters as well as at `arg`, since a method with several has the kind List there
// and its references show up only in `params`.
bool TakesReference(const MethodInfo& m) {
    if (m.arg == ArgKind::Reference) return true;
    for (const ParamInfo& p : m.params)
        if (p.kind == ArgKind::Reference) return true;
    return false;
}
// A rough test of the JSON's shape, meant for choosing between overloads and not for validating.
// [1, "x"] passes as a 2-vector here and is refused later by ReadParam, which can say what is
// wrong.
bool FitsParam(ArgKind kind, std::type_index refCpp, const nlohmann::json& v) {
    switch (kind) {
    case ArgKind::None: return false;
    case ArgKind::Bool: return v.is_boolean();
    case ArgKind::Int: return v.is_number_integer();
    // Whole numbers pass for floats too, so for the argument 3 both an int and a float overload
    // fit, and the one collected first is taken.
    case ArgKind::Float: return v.is_number();
    case ArgKind::String: return v.is_string();
    case ArgKind::Vector2:
    case ArgKind::Vector3: return v.is_array() && v.size() == (kind == ArgKind::Vector2 ? 2u : 3u);
    case ArgKind::Color: return v.is_array() || v.is_string();
    case ArgKind::List: return false;
    case ArgKind::Reference:
        // Null means "no target", so it fits a reference parameter of any type.
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        // Beside a string overload, only an asset file's path picks the asset one.
        return RefKindOf(refCpp) != ValueKind::AssetRef || v.get<std::string>().ends_with(".json");
    }
    return false;
}
// Own methods go into the list before those of the bases. FindCallable takes the first that fits,
// so this order is what gives a derived type precedence.
void CollectOverloads(const TypeInfo& type, std::string_view name, std::vector<const MethodInfo*>& out) {
    for (const auto& m : type.methods)
        if (m.name == name) out.push_back(&m);
    for (const auto& b : type.baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b)) CollectOverloads(*base, name, out);
}
} // namespace

const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name, size_t count) {
    if (const MethodInfo* m = FindOverload(type, name, count)) return m;
    // The built-in is not in the type's method list, so its parameter count of one has to be
    // checked by hand.
    if (name == "SetEnabled" && count == 1 && type.category != TypeCategory::Asset) return &SetEnabledMethod();
    return nullptr;
}

const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name, const nlohmann::json* argument) {
    std::vector<const MethodInfo*> overloads;
    CollectOverloads(type, name, overloads);
    // With a single candidate there is nothing to choose, and its fit is deliberately not tested:
    // a wrong argument should be reported as such when it is read, not as an unknown method.
    if (overloads.size() > 1) {
        // A string that could be either goes to the asset overload only when it names a .json file.
        for (const MethodInfo* m : overloads)
            if (TakesReference(*m) && Fits(*m, argument)) return m;
        // Second pass, now without the preference for references. Given Play(string) and
        // Play(asset), "hit.json" has already been taken by the asset overload above, while "hit"
        // fits no reference and reaches the string one here.
        for (const MethodInfo* m : overloads)
            if (Fits(*m, argument)) return m;
    }
    // Also reached when several overloads exist and none fits. The first registered is then
    // returned, so that reading the argument produces the error message. The built-in "SetEnabled"
    // is found this way too.
    return FindCallable(type, name);
}

bool IsObjectTypeName(std::string_view name) { return name == "SceneObject" || name == "Engine::SceneObject"; }

Ref<Component> FindComponentOf(const SceneObject& object, const TypeInfo& type) {
    // isInstance tests the object itself, so a component of a derived type is also found when a
    // base type is asked for. Components that are no longer alive are passed over.
    for (const auto& c : object.Components())
        if (c->IsAlive() && type.isInstance && type.isInstance(*c)) return Ref<Component>(c.get(), c->Life());
    return {};
}

// ---- Reading --------------------------------------------------------------------

namespace {

// "a list of 2 values" tells more than "a list" when the count is wrong.
std::string DescribeGiven(const nlohmann::json& v) {
    if (!v.is_array()) return JsonTypeName(v);
    return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " value" : " values");
}

// One parameter's value; `what` names it in messages ("argument 2 of 'Play'").
bool ReadParam(const nlohmann::json& v, const ParamInfo& param, const std::string& what, Argument& out,
               ValueContext& context, std::string& error) {
    out = Argument();
    out.kind = param.kind;
    // Starts at one for the sake of colours: [0.2, 0.4, 0.6] fills three entries and the fourth
    // stays 1, a full alpha. The vector cases demand their exact count and overwrite what they
    // use.
    float f[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A case that cannot use the value breaks out to the shared message after the switch; a case
    // that succeeds returns at once.
    switch (param.kind) {
    case ArgKind::None:
    case ArgKind::List: break;
    case ArgKind::Bool:
        if (!v.is_boolean()) break;
        out.b = v.get<bool>();
        return true;
    case ArgKind::Int:
        if (!ReadInt32(v, out.i)) break;
        return true;
    case ArgKind::Float:
        if (!ReadFloat(v, out.f)) break;
        return true;
    case ArgKind::String:
        if (!v.is_string()) break;
        out.s = v.get<std::string>();
        return true;
    case ArgKind::Vector2:
        if (!ReadFloats(v, f, 2, 2)) break;
        out.v2 = Vector2(f[0], f[1]);
        return true;
    case ArgKind::Vector3:
        if (!ReadFloats(v, f, 3, 3)) break;
        out.v3 = Vector3(f[0], f[1], f[2]);
        return true;
    case ArgKind::Color:
        if (!ReadFloats(v, f, 3, 4)) break;
        out.c = Color{f[0], f[1], f[2], f[3]};
        return true;
    case ArgKind::Reference: {
        // Null is a valid reference argument: `out` keeps its kind and an empty `ref`.
        if (v.is_null()) return true;
        std::string why;
        Referable* r = ResolveReference(v, RefKindOf(param.refCpp), param.refCpp, param.acceptsRef, context, why);
        if (!r) {
            // This message is complete and already starts with `what`. The one at the end of the
            // function is just a fragment, such as "a float argument, got a string", which the
            // caller has to put a beginning to. That is why ReadArgument treats the Reference kind
            // apart.
            error = what + ": " + why;
            return false;
        }
        out.ref = Ref<Referable>(r);
        return true;
    }
    }
    const char* shape = param.kind == ArgKind::Vector2   ? " [x, y]"
                        : param.kind == ArgKind::Vector3 ? " [x, y, z]"
                        : param.kind == ArgKind::Color   ? " [r, g, b] or [r, g, b, a]"
                                                         : "";
    error = WithArticle(ToString(param.kind)) + " argument" + shape + ", got " + DescribeGiven(v);
    return false;
}

} // namespace

bool ReadArgument(const nlohmann::json& v, const MethodInfo& method, Argument& out, ValueContext& context,
                  std::string& error) {
    out = Argument();
    if (method.arg == ArgKind::None) {
        error = "method '" + method.name + "' takes no argument";
        return false;
    }
    if (method.arg != ArgKind::List) {
        // A method with one parameter describes it in its own fields; packing them into a
        // ParamInfo lets ReadParam serve both this case and the list below.
        ParamInfo param{method.arg, method.refCpp, method.acceptsRef};
        if (ReadParam(v, param, "argument of '" + method.name + "'", out, context, error)) return true;
        if (param.kind != ArgKind::Reference) error = "method '" + method.name + "' takes " + error;
        return false;
    }
    // The count must match exactly, as there are no default values: a method with two parameters
    // refuses [1] as well as [1, 2, 3].
    if (!v.is_array() || v.size() != method.params.size()) {
        error = "method '" + method.name + "' takes " + std::to_string(method.params.size()) +
                " arguments: give them as a list [" + DescribeParams(method) + "], got " + DescribeGiven(v);
        return false;
    }
    out.kind = ArgKind::List;
    out.list.resize(v.size());
    // Stops at the first bad element, unlike the lists in ReadValue, because there is one error
    // string to fill. `out` may then be partly filled, so it is of use only after a true result.
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string what = "argument " + std::to_string(i + 1) + " of '" + method.name + "'";
        if (!ReadParam(v[i], method.params[i], what, out.list[i], context, error)) {
            if (method.params[i].kind != ArgKind::Reference) error = what + " is " + error;
            return false;
        }
    }
    return true;
}

std::string DescribeParams(const MethodInfo& method) {
    std::string out;
    for (const ParamInfo& p : method.params) {
        if (!out.empty()) out += ", ";
        out += ToString(p.kind);
    }
    return out;
}

namespace {
// "'React'" or "one of 'A', 'B'": what a scene may wire on the type.
std::string WirableMethods(const TypeInfo& type) {
    std::vector<std::string> names;
    // Grows while it is being walked: the type itself comes first, then its bases, then theirs.
    // Once it holds 16 types no further type is expanded, which keeps the walk and the message
    // bounded.
    std::vector<const TypeInfo*> chain{&type};
    for (size_t i = 0; i < chain.size() && chain.size() < 16; ++i)
        for (std::type_index base : chain[i]->baseCpp)
            if (const TypeInfo* b = TypeRegistry::Instance().Find(base)) chain.push_back(b);
    // Overloads share a name and are listed once. Methods marked deferredOnly are left out, since
    // ReadWiredCall refuses them and this text is the advice it gives at that moment.
    for (const TypeInfo* t : chain)
        for (const MethodInfo& m : t->methods)
            if (!m.deferredOnly && std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
    if (names.empty()) return "another component's method";
    std::string out = names.size() == 1 ? "" : "one of ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", '" : "'") + names[i] + "'";
    return out;
}
} // namespace

// Checks in stages: the shape of the entry, then method and object, then the target component,
// then the argument. Problems within the first two stages are gathered before giving up, and `out`
// is not touched until both have passed.
bool ReadWiredCall(const nlohmann::json& v, ValueKind eventKind, WiredCall& out, ValueContext& context,
                   const std::string& where, ErrorList& errors) {
    if (!v.is_object()) {
        errors.Add(where, std::string("a wired call must be an object with \"object\", \"type\" and \"method\", got ") +
                              JsonTypeName(v));
        return false;
    }
    bool ok = true;
    // Unknown keys are errors, so a misspelt "argumnt" is reported instead of being silently
    // ignored.
    for (const auto& [key, value] : v.items()) {
        if (key != "object" && key != "type" && key != "method" && key != "argument") {
            errors.Add(JsonKey(where, key), "unknown key '" + key + "' in a wired call");
            ok = false;
        }
    }
    for (const char* key : {"object", "type", "method"}) {
        if (!v.contains(key) || !v[key].is_string()) {
            errors.Add(JsonKey(where, key), std::string("a wired call needs \"") + key + "\" as a string");
            ok = false;
        }
    }
    // The lines below read the three keys as strings, which throws for a value of another type, so
    // nothing may continue past a missing or mistyped key.
    if (!ok) return false;
    const std::string objectPath = v["object"].get<std::string>();
    const std::string typeName = v["type"].get<std::string>();
    const std::string methodName = v["method"].get<std::string>();

    const MethodInfo* method = nullptr;
    const TypeInfo* type = nullptr;
    // `type` stays null on this path, and further down that is the sign that the target is the
    // object itself and not one of its components.
    if (IsObjectTypeName(typeName)) {
        if (methodName == "SetActive") method = &SetActiveMethod();
        else {
            errors.Add(JsonKey(where, "method"), "unknown method '" + methodName + "' of SceneObject (it has SetActive)");
            ok = false;
        }
    } else {
        std::string why;
        type = TypeRegistry::Instance().Find(typeName, &why);
        if (!type) {
            errors.Add(JsonKey(where, "type"), why);
            // Without the type neither the method nor the component can be looked up, so this
            // returns at once instead of just clearing `ok`.
            return false;
        }
        // The argument takes part in the choice, because with overloads the name alone does not
        // settle which method is meant.
        method = FindCallable(*type, methodName, v.contains("argument") ? &v["argument"] : nullptr);
        if (!method) {
            errors.Add(JsonKey(where, "method"), "unknown method '" + methodName + "' of " + type->name);
            ok = false;
        } else if (method->deferredOnly) {
            errors.Add(JsonKey(where, "method"), "method '" + methodName + "' of " + type->name +
                                                     " is a step the component runs itself after its delay; wire " +
                                                     WirableMethods(*type) + " instead");
            ok = false;
        }
    }

    // Looked up even when the method was bad, so that a wrong method and a wrong object path show
    // up in the same load.
    std::string error;
    Ref<SceneObject> object = context.FindObject(objectPath, error);
    if (!object) {
        errors.Add(JsonKey(where, "object"), error);
        ok = false;
    }
    if (!ok) return false;

    out = WiredCall();
    out.method = method;
    if (type) {
        // The object exists, but it may lack the component. The error goes to "type", since that
        // key is the one that does not match the object.
        Ref<Component> target = FindComponentOf(*object, *type);
        if (!target) {
            errors.Add(JsonKey(where, "type"), "object '" + objectPath + "' has no component " + type->name);
            return false;
        }
        out.target = target;
    } else {
        out.target = Ref<Referable>(object);
    }

    if (v.contains("argument")) {
        // The order matters: checkArgument gets the raw JSON and runs only after ReadArgument has
        // accepted its form. Both report through the same `error` string.
        if (!ReadArgument(v["argument"], *method, out.fixed, context, error) ||
            (method->checkArgument && !method->checkArgument(v["argument"], error))) {
            errors.Add(JsonKey(where, "argument"), error);
            return false;
        }
        out.hasFixedArgument = true;
    } else if (method->arg != ArgKind::None) {
        // Without a fixed argument the event has to supply the value, which works when the kinds
        // are equal: a float event drives a method taking a float, but one taking an int still
        // needs "argument". A method without parameters can be wired to any event and skips this
        // test.
        const bool passesValue = (eventKind == ValueKind::SceneEventFloat && method->arg == ArgKind::Float) ||
                                 (eventKind == ValueKind::SceneEventBool && method->arg == ArgKind::Bool);
        if (!passesValue) {
            errors.Add(where, method->arg == ArgKind::List
                                  ? "method '" + methodName + "' takes " + std::to_string(method->params.size()) +
                                        " arguments: give them with \"argument\": [" + DescribeParams(*method) + "]"
                                  : "method '" + methodName + "' takes " + WithArticle(ToString(method->arg)) +
                                        " argument: give it with \"argument\"");
            return false;
        }
    }
    return true;
}

// `slot` must point to storage of the very C++ type that `type` describes, as the casts from void*
// check nothing. Cases that break get the common "expected ..., got ..." message at the end, while
// those with a more exact message add it and return.
bool ReadValue(const nlohmann::json& v, const ValueType& type, void* slot, ValueContext& context,
               const std::string& where, ErrorList& errors) {
    switch (type.kind) {
    case ValueKind::Bool:
        if (!v.is_boolean()) break;
        *static_cast<bool*>(slot) = v.get<bool>();
        return true;
    case ValueKind::Int: {
        if (!v.is_number_integer()) break;
        const int64_t i = v.get<int64_t>();
        // Reading 18446744073709551615 as int64_t wraps to -1, which would pass the first two
        // comparisons. The unsigned test catches it.
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max() ||
            (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))) {
            errors.Add(where, "whole number " + Json::Excerpt(v) + " does not fit in 32 bits");
            return false;
        }
        *static_cast<int32_t*>(slot) = static_cast<int32_t>(i);
        return true;
    }
    case ValueKind::Float:
        // Tested apart from ReadFloat so that a wrong type and a number too large, such as 1e39,
        // get different messages.
        if (!v.is_number()) break;
        if (!ReadFloat(v, *static_cast<float*>(slot))) {
            errors.Add(where, "number " + Json::Excerpt(v) + " is out of range of a float");
            return false;
        }
        return true;
    case ValueKind::String:
        if (!v.is_string()) break;
        *static_cast<std::string*>(slot) = v.get<std::string>();
        return true;
    case ValueKind::Vector2: {
        float f[2];
        if (!ReadFloats(v, f, 2, 2)) {
            errors.Add(where, "expected a 2-vector [x, y], got " + Json::Excerpt(v));
            return false;
        }
        *static_cast<Vector2*>(slot) = Vector2(f[0], f[1]);
        return true;
    }
    case ValueKind::Vector3: {
        float f[3];
        if (!ReadFloats(v, f, 3, 3)) {
            errors.Add(where, "expected a 3-vector [x, y, z], got " + Json::Excerpt(v));
            return false;
        }
        *static_cast<Vector3*>(slot) = Vector3(f[0], f[1], f[2]);
        return true;
    }
    case ValueKind::Color: {
        // The alpha is preset to 1, so a colour given as three numbers comes out opaque.
        float f[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (!ReadFloats(v, f, 3, 4)) {
            errors.Add(where, "expected a colour [r, g, b] or [r, g, b, a] (0..1), got " + Json::Excerpt(v));
            return false;
        }
        *static_cast<Color*>(slot) = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    // The slot may have any underlying size, so the value goes through the type's setEnum and is
    // never written directly.
    case ValueKind::Enum: {
        const EnumValues& names = type.Enumerators();
        if (v.is_string()) {
            for (const auto& [name, value] : names) {
                if (name == v.get<std::string>()) {
                    type.setEnum(slot, value);
                    return true;
                }
            }
            std::string known;
            for (const auto& [name, value] : names) known += (known.empty() ? "" : ", ") + name;
            errors.Add(where, "unknown value '" + v.get<std::string>() + "'" +
                                  (known.empty() ? std::string(" (the enumeration registers no names)") : " (one of " + known + ")"));
            return false;
        }
        // A raw number is accepted just for an enumeration without registered names. Where names
        // exist the scene has to use them, and a number falls through to the common error.
        if (v.is_number_integer() && names.empty()) {
            type.setEnum(slot, v.get<int64_t>());
            return true;
        }
        break;
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
    case ValueKind::AssetRef: {
        if (v.is_null()) {
            type.setRef(slot, nullptr);
            return true;
        }
        std::string error;
        Referable* target = ResolveReference(v, type.kind, type.refCpp, type.acceptsRef, context, error);
        if (!target) {
            errors.Add(where, error);
            return false;
        }
        // setRef has the last word on whether the target suits the field; when it refuses, its
        // false result becomes a load error.
        if (!type.setRef(slot, target)) {
            errors.Add(where, "'" + v.get<std::string>() + "' is not " + WithArticle(TypeLabel(type.refCpp)));
            return false;
        }
        return true;
    }
    case ValueKind::List: {
        if (!v.is_array()) break;
        // Sized before reading, so that listAt has storage for each element. Old contents beyond
        // the new length go, and an empty JSON list empties the field.
        type.listResize(slot, v.size());
        bool ok = true;
        // ReadValue stands before `&& ok` on purpose: the other way round, the first failure would
        // skip the remaining elements and hide their errors.
        for (size_t i = 0; i < v.size(); ++i)
            ok = ReadValue(v[i], *type.element, type.listAt(slot, i), context, JsonIndex(where, i), errors) && ok;
        return ok;
    }
    case ValueKind::SceneEvent:
    case ValueKind::SceneEventFloat:
    case ValueKind::SceneEventBool: {
        if (!v.is_array()) {
            errors.Add(where, "expected a list of wired calls, got " + std::string(JsonTypeName(v)));
            return false;
        }
        auto* event = static_cast<SceneEventBase*>(slot);
        // Wired calls from an earlier read are dropped, otherwise reading the same field twice
        // would run each call twice. This comes after the array check, so a value of the wrong
        // type leaves the event as it was.
        event->ClearWired();
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            WiredCall call;
            // A bad entry is left out while the good ones around it are still wired; the false
            // result tells the caller that the event is incomplete.
            if (ReadWiredCall(v[i], type.kind, call, context, JsonIndex(where, i), errors)) event->AddWired(std::move(call));
            else ok = false;
        }
        return ok;
    }
    }
    errors.Add(where, Expected(type, v));
    return false;
}

// ---- Writing --------------------------------------------------------------------

nlohmann::json WriteArgument(const Argument& a) {
    switch (a.kind) {
    case ArgKind::None: return nullptr;
    case ArgKind::Bool: return a.b;
    case ArgKind::Int: return a.i;
    case ArgKind::Float: return a.f;
    case ArgKind::String: return a.s;
    case ArgKind::Reference: {
        const std::string path = PathOf(a.ref.TryGet());
        // An empty reference and a target without a path both become null, which ReadParam accepts
        // as "no target".
        return path.empty() ? nlohmann::json(nullptr) : nlohmann::json(path);
    }
    case ArgKind::Vector2: return {a.v2.x, a.v2.y};
    case ArgKind::Vector3: return {a.v3.x, a.v3.y, a.v3.z};
    // Always four numbers, so an argument read from [1, 0, 0] is written as [1, 0, 0, 1].
    case ArgKind::Color: return {a.c.r, a.c.g, a.c.b, a.c.a};
    case ArgKind::List: {
        // Created as an array from the start, since a default JSON value is null and a list
        // without elements would be written as that instead of [].
        nlohmann::json out = nlohmann::json::array();
        for (const Argument& e : a.list) out.push_back(WriteArgument(e));
        return out;
    }
    }
    return nullptr;
}

nlohmann::json WriteValue(const ValueType& type, const void* slot) {
    switch (type.kind) {
    case ValueKind::Bool: return *static_cast<const bool*>(slot);
    case ValueKind::Int: return *static_cast<const int32_t*>(slot);
    case ValueKind::Float: return *static_cast<const float*>(slot);
    case ValueKind::String: return *static_cast<const std::string*>(slot);
    case ValueKind::Vector2: {
        const auto& v = *static_cast<const Vector2*>(slot);
        return {v.x, v.y};
    }
    case ValueKind::Vector3: {
        const auto& v = *static_cast<const Vector3*>(slot);
        return {v.x, v.y, v.z};
    }
    case ValueKind::Color: {
        const auto& c = *static_cast<const Color*>(slot);
        return {c.r, c.g, c.b, c.a};
    }
    case ValueKind::Enum: {
        const int64_t value = type.getEnum(slot);
        // The first registered name with this value wins, so with two names for one value the
        // later one is written back as the earlier. A value without a name is written as a number,
        // the form ReadValue takes for an enumeration that registers no names.
        for (const auto& [name, v] : type.Enumerators())
            if (v == value) return name;
        return value;
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
    case ValueKind::AssetRef: {
        const std::string path = PathOf(type.getRef(slot));
        return path.empty() ? nlohmann::json(nullptr) : nlohmann::json(path);
    }
    case ValueKind::List: {
        nlohmann::json out = nlohmann::json::array();
        void* list = const_cast<void*>(slot); // listAt is not const; we only read
        // The recursion matches ReadValue: elements are written in order, and lists of lists need
        // nothing extra.
        for (size_t i = 0; i < type.listSize(slot); ++i) out.push_back(WriteValue(*type.element, type.listAt(list, i)));
        return out;
    }
    case ValueKind::SceneEvent:
    case ValueKind::SceneEventFloat:
    case ValueKind::SceneEventBool: {
        nlohmann::json out = nlohmann::json::array();
        for (const WiredCall& call : static_cast<const SceneEventBase*>(slot)->Wired()) {
            const Referable* target = call.target.TryGet();
            // Uses the four keys ReadWiredCall knows and no others, since it refuses unknown ones.
            nlohmann::json c = nlohmann::json::object();
            c["object"] = PathOf(target);
            const auto* component = dynamic_cast<const Component*>(target);
            // A target that is not a component is written as "SceneObject", the name
            // IsObjectTypeName recognises on the way back in.
            c["type"] = component ? component->TypeName() : std::string("SceneObject");
            c["method"] = call.method ? call.method->name : std::string();
            // The key is left out for a call that takes the event's own value, so it reads back
            // the same way. A fixed null reference does get "argument": null, because without the
            // key ReadWiredCall would find the argument missing.
            if (call.hasFixedArgument) c["argument"] = WriteArgument(call.fixed);
            out.push_back(std::move(c));
        }
        return out;
    }
    }
    return nullptr;
}

} // namespace Engine
