/*
 * Keeps the registered types and enumerations in one shared registry and answers lookups by full
 * name, short name or C++ type. A type refers to its bases and reference targets by
 * std::type_index, so the member searches walk up the hierarchy by asking the registry again at
 * each step, and a base that isn't registered is passed over. Failed lookups come back as null or
 * an empty list rather than an exception. Answers depend on what has been registered so far, so
 * registration has to come before the lookups that rely on it.
 */
#include "engine/core/TypeRegistry.h"

#include <cassert>
#include <stdexcept>

namespace Engine {

const char* ToString(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Reference: return "reference";
    case ArgKind::Vector2: return "2-vector";
    case ArgKind::Vector3: return "3-vector";
    case ArgKind::Color: return "colour";
    case ArgKind::List: return "argument list";
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // when a new kind lacks a case.
    return "?";
}

void Detail::ThrowArgumentCount(const std::string& method, size_t wanted, const Argument& given) {
    // A lone argument isn't wrapped in a list, so it counts as one: a Float given to a
    // two-parameter method reads "takes 2 arguments, got 1".
    const size_t got = given.kind == ArgKind::List ? given.list.size() : (given.kind == ArgKind::None ? 0 : 1);
    throw std::invalid_argument("method '" + method + "' takes " + std::to_string(wanted) + " arguments, got " +
                                std::to_string(got));
}

const char* ToString(ValueKind kind) {
    switch (kind) {
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vector2: return "2-vector";
    case ValueKind::Vector3: return "3-vector";
    case ValueKind::Color: return "colour";
    case ValueKind::Enum: return "enumeration";
    case ValueKind::ObjectRef: return "object reference";
    case ValueKind::TransformRef: return "transform reference";
    case ValueKind::ComponentRef: return "component reference";
    case ValueKind::AssetRef: return "asset reference";
    case ValueKind::List: return "list";
    case ValueKind::SceneEvent: return "event";
    case ValueKind::SceneEventFloat: return "float event";
    case ValueKind::SceneEventBool: return "bool event";
    }
    return "?";
}

bool IsNumberField(const ValueType& type) {
    // Recurses, so a list of lists of float counts too; an Enum doesn't, although it is read and
    // written as an integer.
    if (type.kind == ValueKind::List) return IsNumberField(*type.element);
    return type.kind == ValueKind::Float || type.kind == ValueKind::Int;
}

const EnumValues& ValueType::Enumerators() const { return TypeRegistry::Instance().Enumerators(enumCpp); }

// Looked up at each call, so a target registered after this ValueType was built is still found.
const TypeInfo* ValueType::RefTarget() const { return TypeRegistry::Instance().Find(refCpp); }

std::string ValueType::Describe() const {
    switch (kind) {
    case ValueKind::List: return std::string("list of ") + element->Describe();
    case ValueKind::ComponentRef: [[fallthrough]];
    case ValueKind::AssetRef: {
        // The target may be unregistered; the message then falls back to the C++ type's own name.
        const TypeInfo* t = RefTarget();
        return std::string(ToString(kind)) + " to " + (t ? t->name : DemangledName(refCpp.name()));
    }
    default: return ToString(kind);
    }
}

const TypeInfo* TypeInfo::Base() const {
    return baseCpp.empty() ? nullptr : TypeRegistry::Instance().Find(baseCpp.front());
}

// The type's own fields hide a base's field of the same name; bases are then searched depth first
// in registration order. The pointer leads into the `fields` vector, so adding another field to
// that type can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (const FieldInfo* f = base->FindField(fieldName)) return f;
    return nullptr;
}

// Among overloads of one name, the first registered wins.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const auto& m : methods)
        if (m.name == methodName) return &m;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (const MethodInfo* m = base->FindMethod(methodName)) return m;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::type_info& memberType, const void* member) const {
    // `member` must point to a member pointer of exactly `memberType`, since isMember reads it as
    // that type once the types match. This tells overloads apart where a name can't.
    for (const auto& m : methods)
        if (m.isMember && m.isMember(memberType, member)) return &m;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (const MethodInfo* m = base->FindMethod(memberType, member)) return m;
    return nullptr;
}

const StateInfo* TypeInfo::FindState(std::string_view stateName) const {
    for (const auto& st : states)
        if (st.name == stateName) return &st;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (const StateInfo* st = base->FindState(stateName)) return st;
    return nullptr;
}

// Bases come first, the reverse of FindField, and hidden names stay in: a base with x and a type
// with x and y give x, x, y.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            for (const FieldInfo* f : base->AllFields()) out.push_back(f);
    for (const auto& f : fields) out.push_back(&f);
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Identity is by address, so compare the registry's own entries, not copies of a TypeInfo.
    if (this == &other) return true;
    for (const auto& b : baseCpp)
        if (const TypeInfo* base = TypeRegistry::Instance().Find(b))
            if (base->IsA(other)) return true;
    return false;
}

TypeRegistry& TypeRegistry::Instance() {
    // Built on first use, so code running during static initialisation can register whatever the
    // order of source files.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    assert(!m_byName.count(info.name) && "Type registered twice?");
    m_types.push_back(std::move(info));
    // The maps must point at the stored element, which a deque leaves in place as it grows. Name,
    // short name and C++ type are the keys, so they must be final before Add; the rest can be
    // filled in through the returned reference.
    TypeInfo& stored = m_types.back();
    m_byName[stored.name] = &stored;
    m_byShortName.emplace(stored.shortName, &stored);
    m_byCpp[stored.cpp] = &stored;
    return stored;
}

const TypeInfo* TypeRegistry::Find(std::string_view name, std::string* why) const {
    // A full name wins over short names, so a type named plainly "Door" is found even when
    // "A::Door" shares its short name.
    if (auto it = m_byName.find(name); it != m_byName.end()) return it->second;
    auto [first, last] = m_byShortName.equal_range(std::string(name));
    if (first == last) {
        if (why) *why = "unknown type '" + std::string(name) + "'";
        return nullptr;
    }
    // Two or more matches: for A::Door and B::Door, "Door" yields null and "ambiguous type 'Door':
    // it could be A::Door B::Door".
    if (std::next(first) != last) {
        if (why) {
            *why = "ambiguous type '" + std::string(name) + "': it could be";
            for (auto it = first; it != last; ++it) *why += " " + it->second->name;
        }
        return nullptr;
    }
    return first->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index cpp) const {
    auto it = m_byCpp.find(cpp);
    return it == m_byCpp.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : m_types) out.push_back(&t);
    return out;
}

// The name goes unused, and registering the same enumeration again replaces its values.
void TypeRegistry::AddEnum(std::type_index cpp, std::string, EnumValues values) { m_enums[cpp] = std::move(values); }

const EnumValues& TypeRegistry::Enumerators(std::type_index cpp) const {
    // Static, so the reference returned for an unregistered enumeration outlives the call.
    static const EnumValues none;
    auto it = m_enums.find(cpp);
    return it == m_enums.end() ? none : it->second;
}

} // namespace Engine
