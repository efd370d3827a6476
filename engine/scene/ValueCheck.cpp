/*
 * Judges JSON values against registered types without touching a scene: the two step checks find
 * the type and then the method or field, and pass the value on to the argument, field and range
 * checks. Those meet in one recursive kind check that knows how each kind is written in JSON.
 * Nothing is stored between calls. A check that fails returns false with a message in the error
 * string, and each outer layer puts its own context (index, field or method name) in front of or
 * in place of the inner text.
 */
#include "engine/scene/ValueCheck.h"

#include "engine/core/TypeRules.h"
#include "engine/scene/FieldValue.h"
#include "engine/core/JsonRead.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Engine {

namespace {

// Whole numbers only: 3.0 is refused even though it has no fraction. The unsigned case comes first
// because reading 18446744073709551615 as a signed 64-bit number would wrap to -1 and pass the
// range test below.
bool FitsInt32(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    const int64_t i = v.get<int64_t>();
    return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

// Integers are welcome too. The comparison is made in double, so 1e39, which a float cannot hold,
// is caught before it is narrowed.
bool FitsFloat(const nlohmann::json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Both bounds are inclusive: a colour passes 3 and 4, so its fourth number may be left out, while
// vectors pass the same bound twice for an exact length.
bool Floats(const nlohmann::json& v, size_t min, size_t max) {
    if (!v.is_array() || v.size() < min || v.size() > max) return false;
    for (const auto& e : v)
        if (!FitsFloat(e)) return false;
    return true;
}

// Every path that returns false has written a non-empty error; CheckFieldValue relies on that when
// it looks at the first character.
bool Check(const ValueType& type, const nlohmann::json& v, std::string& error) {
    bool ok = false;
    switch (type.kind) {
    case ValueKind::Bool: ok = v.is_boolean(); break;
    case ValueKind::Int: ok = FitsInt32(v); break;
    case ValueKind::Float: ok = FitsFloat(v); break;
    case ValueKind::String: ok = v.is_string(); break;
    case ValueKind::Vector2: ok = Floats(v, 2, 2); break;
    case ValueKind::Vector3: ok = Floats(v, 3, 3); break;
    case ValueKind::Color: ok = Floats(v, 3, 4); break;
    case ValueKind::Enum:
        // An enumerator is accepted by its name alone. A number, even one equal to an enumerator's
        // value, leaves ok false and gets the common message.
        if (v.is_string())
            for (const auto& [name, value] : type.Enumerators()) ok = ok || name == v.get<std::string>();
        break;
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
    case ValueKind::AssetRef: ok = v.is_string() || v.is_null(); break;
    case ValueKind::List:
        if (!v.is_array()) break;
        for (size_t i = 0; i < v.size(); ++i) {
            std::string why;
            // Lists recurse, so the index of each level is put in front: a bad number in a list of
            // lists reads "[2]: [0]: expected ...". The first bad element ends the check.
            if (!Check(*type.element, v[i], why)) {
                error = "[" + std::to_string(i) + "]: " + why;
                return false;
            }
        }
        // An empty list passes. Returning here skips the common message below, which would
        // describe the list as a whole.
        return true;
    case ValueKind::SceneEvent:
    case ValueKind::SceneEventFloat:
    case ValueKind::SceneEventBool: ok = v.is_array(); break;
    }
    if (!ok) error = "expected " + type.Describe() + ", got " + Json::Excerpt(v);
    return ok;
}

// Turns a parameter's kind into the type that Check understands. A reference becomes an object
// reference whatever it points to, because Check treats the reference kinds alike: a string or
// null.
ValueType ArgumentType(ArgKind kind) {
    ValueType t;
    switch (kind) {
    case ArgKind::Bool: t.kind = ValueKind::Bool; break;
    case ArgKind::Int: t.kind = ValueKind::Int; break;
    case ArgKind::Float: t.kind = ValueKind::Float; break;
    case ArgKind::String: t.kind = ValueKind::String; break;
    case ArgKind::Vector2: t.kind = ValueKind::Vector2; break;
    case ArgKind::Vector3: t.kind = ValueKind::Vector3; break;
    case ArgKind::Color: t.kind = ValueKind::Color; break;
    case ArgKind::None:
    case ArgKind::List: // checked parameter by parameter
    case ArgKind::Reference: t.kind = ValueKind::ObjectRef; break;
    }
    return t;
}

const TypeInfo* StepType(const nlohmann::json& step, std::string& error) {
    const TypeInfo* type = TypeRegistry::Instance().Find(step["type"].get<std::string>(), &error);
    if (type) return type;
    error = "\"type\": " + error;
    return nullptr;
}

} // namespace

// The caller must have made sure that "type" and "method" are there as strings; they are read here
// without a test. "argument" and "arguments" are both optional.
bool CheckCallStep(const nlohmann::json& step, std::string& error) {
    const std::string name = step["method"].get<std::string>();
    // "arguments" lists every argument and picks the overload of that many.
    const nlohmann::json* list = step.contains("arguments") ? &step["arguments"] : nullptr;
    if (list && !list->is_array()) {
        error = "\"arguments\" must be a list, one value per parameter";
        return false;
    }
    if (list && step.contains("argument")) {
        error = "gives \"argument\" or \"arguments\", not both";
        return false;
    }
    const MethodInfo* method = nullptr;
    if (IsObjectTypeName(step["type"].get<std::string>())) {
        if (name != "SetActive") {
            error = "unknown method '" + Json::Cut(name) + "' of SceneObject (it has SetActive)";
            return false;
        }
        method = &SetActiveMethod();
    } else {
        const TypeInfo* type = StepType(step, error);
        if (!type) return false;
        // Looked up by name alone first, so that a misspelt name and a wrong number of arguments
        // get different messages.
        method = FindCallable(*type, name);
        if (!method) {
            error = "unknown method '" + Json::Cut(name) + "' of " + type->name;
            return false;
        }
        // When no overload takes that many arguments, the method found by name stays and the count
        // test further down reports the mismatch.
        if (list)
            if (const MethodInfo* overload = FindCallable(*type, name, list->size())) method = overload;
    }
    if (!list) {
        const nlohmann::json* argument = step.contains("argument") ? &step["argument"] : nullptr;
        if (!CheckArgument(*method, argument, error)) return false;
        // The method's own check is optional and runs last, so it sees only a value whose kind has
        // already passed.
        return !argument || !method->checkArgument || method->checkArgument(*argument, error);
    }
    if (method->params.size() != list->size()) {
        error = "method '" + method->name + "' takes " + std::to_string(method->params.size()) + " argument" +
                (method->params.size() == 1 ? "" : "s") + ", got " + std::to_string(list->size());
        return false;
    }
    // A method without a list argument takes the one-element form as well: "arguments": [5] is
    // checked just like "argument": 5, and [] suits a method without parameters.
    if (method->arg != ArgKind::List)
        return list->empty() || (CheckArgument(*method, &(*list)[0], error) &&
                                 (!method->checkArgument || method->checkArgument((*list)[0], error)));
    return CheckArgument(*method, list, error);
}

bool CheckSetStep(const nlohmann::json& step, std::string& error) {
    if (IsObjectTypeName(step["type"].get<std::string>())) return true; // the run says what to do instead
    const TypeInfo* type = StepType(step, error);
    if (!type) return false;
    const std::string name = step["field"].get<std::string>();
    const FieldInfo* field = type->FindField(name);
    if (!field) {
        error = "unknown field '" + Json::Cut(name) + "' of " + type->name;
        return false;
    }
    // The kind goes first because the range check lets anything that is not a number through; on
    // its own it would accept a text for a numeric field.
    return CheckFieldValue(*field, step["value"], error) && CheckFieldRange(*type, name, step["value"], error);
}

bool CheckFieldRange(const TypeInfo& type, const std::string& field, const nlohmann::json& value, std::string& error) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    // Registered bases form a short chain; the bound only guards a registration loop.
    std::vector<const TypeInfo*> chain{&type};
    // The chain grows while it is walked, hence the index: push_back may move the elements and
    // would invalidate an iterator. Bases that are not registered are skipped.
    for (size_t i = 0; i < chain.size() && chain.size() < 16; ++i)
        for (std::type_index base : chain[i]->baseCpp)
            if (const TypeInfo* b = registry.Find(base)) chain.push_back(b);
    for (const TypeInfo* t : chain) {
        for (const TypeInfo::FieldRange& range : t->ranges) {
            if (range.field != field) continue;
            // Both ends belong to the range. For a list each element is tested: with a range of 0
            // to 1, [0.5, 2] fails because of the 2.
            auto inRange = [&](const nlohmann::json& v) {
                return !v.is_number() || (v.get<double>() >= range.min && v.get<double>() <= range.max);
            };
            bool fits = inRange(value);
            if (value.is_array())
                for (const auto& element : value) fits = fits && inRange(element);
            if (fits) continue;
            char text[96];
            // An infinite end means the rule is one-sided and is left out of the text: a minimum
            // of 0 without a maximum reads "must be at least 0, is ".
            if (range.max == std::numeric_limits<double>::infinity())
                std::snprintf(text, sizeof text, "must be at least %g, is ", range.min);
            else if (range.min == -std::numeric_limits<double>::infinity())
                std::snprintf(text, sizeof text, "must be at most %g, is ", range.max);
            else
                std::snprintf(text, sizeof text, "must be from %g to %g, is ", range.min, range.max);
            error = field + ": " + text + Json::Excerpt(value);
            return false;
        }
    }
    return true;
}

bool CheckFieldValue(const FieldInfo& field, const nlohmann::json& value, std::string& error) {
    std::string why;
    if (Check(*field.type, value, why)) return true;
    // An error inside a list begins with its index and joins the name directly, "m_points[2]:
    // expected ..."; others get a colon, "m_speed: expected ...".
    error = field.name + (why.front() == '[' ? "" : ": ") + why;
    return false;
}

bool CheckArgument(const MethodInfo& method, const nlohmann::json* value, std::string& error) {
    // Any value given is refused here, an explicit JSON null included, since only a null pointer
    // stands for "none given".
    if (method.arg == ArgKind::None) {
        if (!value) return true;
        error = "method '" + method.name + "' takes no argument";
        return false;
    }
    if (!value && method.arg == ArgKind::List) {
        error = "method '" + method.name + "' takes " + std::to_string(method.params.size()) + " arguments: give \"arguments\": [" +
                DescribeParams(method) + "]";
        return false;
    }
    if (!value) {
        error = "method '" + method.name + "' takes " + WithArticle(ToString(method.arg)) + " \"argument\"";
        return false;
    }
    std::string why;
    if (method.arg == ArgKind::List) {
        // The count is tested here too, because a list may also arrive through "argument", which
        // skips the count test in CheckCallStep.
        if (!value->is_array() || value->size() != method.params.size()) {
            error = "method '" + method.name + "' takes " + std::to_string(method.params.size()) +
                    " arguments as a list [" + DescribeParams(method) + "], got " + Json::Excerpt(*value);
            return false;
        }
        for (size_t i = 0; i < value->size(); ++i) {
            const ArgKind kind = method.params[i].kind;
            if (Check(ArgumentType(kind), (*value)[i], why)) continue;
            // Arguments are counted from 1 in the message. The text from Check is dropped, as it
            // does not name the method.
            error = "argument " + std::to_string(i + 1) + " of '" + method.name + "' is " + WithArticle(ToString(kind)) +
                    ", got " + Json::Excerpt((*value)[i]);
            return false;
        }
        return true;
    }
    if (Check(ArgumentType(method.arg), *value, why)) return true;
    error = "method '" + method.name + "' takes " + WithArticle(ToString(method.arg)) + " argument, got " +
            Json::Excerpt(*value);
    return false;
}

} // namespace Engine
