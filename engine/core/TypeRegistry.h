// The registry of component, asset and interface types: their designer
// fields and the methods that may be called by name. Scene loading, scene
// wiring, deferred calls, animation timeline events, scenario steps and
// `nodreth validate` all read it. Types register in one block next to their
// class (see Reflect.h).
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <deque>
#include <cassert>
#include <functional>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class SceneObject;
class Transform;
class Asset;
struct TypeInfo;

// ---- Method arguments -------------------------------------------------------

// List: a method of two or more parameters; its argument holds one element
// per parameter, in order.
enum class ArgKind { None, Bool, Int, Float, String, Reference, Vector2, Vector3, Color, List };
const char* ToString(ArgKind kind);

struct Argument {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
    Ref<Referable> ref;
    Vector2 v2{0.0f};
    Vector3 v3{0.0f};
    Color c;
    std::vector<Argument> list;

    static Argument None() { return {}; }
    static Argument Bool(bool v) { Argument a; a.kind = ArgKind::Bool; a.b = v; return a; }
    static Argument Int(int32_t v) { Argument a; a.kind = ArgKind::Int; a.i = v; return a; }
    static Argument Float(float v) { Argument a; a.kind = ArgKind::Float; a.f = v; return a; }
    static Argument String(std::string v) { Argument a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    static Argument Reference(Ref<Referable> v) { Argument a; a.kind = ArgKind::Reference; a.ref = std::move(v); return a; }
};

// One parameter of a registered method.
struct ParamInfo {
    ArgKind kind = ArgKind::None;
    // For ArgKind::Reference: the C++ type the argument must be.
    std::type_index refCpp = typeid(void);
    bool (*acceptsRef)(const Referable&) = nullptr;
};

struct MethodInfo {
    std::string name;
    // The one parameter's kind (refCpp, acceptsRef as in ParamInfo), None
    // for no parameter, List for two or more (see params).
    ArgKind arg = ArgKind::None;
    std::type_index refCpp = typeid(void);
    bool (*acceptsRef)(const Referable&) = nullptr;
    std::vector<ParamInfo> params; // every parameter, in order
    // A List method given anything but one element per parameter throws
    // std::invalid_argument (readers check arguments long before).
    std::function<void(Referable& self, const Argument& arg)> invoke;
    // Whether this is the member function `member` points to (a `type`):
    // how CallLater<&T::Method> finds the registered method.
    std::function<bool(const std::type_info& type, const void* member)> isMember;
    // A load-time rule on the fixed argument as the file writes it (a scene
    // name that must have a file): false with `why` refuses the wiring or
    // the scenario step. Empty: any argument of the right kind will do.
    std::function<bool(const nlohmann::json& argument, std::string& why)> checkArgument;
    // A step that only the component's own deferred calls run (a reaction's
    // delayed effect): scene wiring that reached it would skip the delay the
    // component stands for, so loading and validate refuse to wire it.
    bool deferredOnly = false;
};

// ---- Field values -----------------------------------------------------------

enum class ValueKind {
    Bool, Int, Float, String, Vector2, Vector3, Color, Enum,
    ObjectRef, TransformRef, ComponentRef, AssetRef,
    List, SceneEvent, SceneEventFloat, SceneEventBool,
};
const char* ToString(ValueKind kind);

using EnumValues = std::vector<std::pair<std::string, int64_t>>;

// Describes one C++ field type so that loaders can read and write it.
struct ValueType {
    ValueKind kind = ValueKind::Bool;
    // Enum
    std::type_index enumCpp = typeid(void);
    void (*setEnum)(void* slot, int64_t value) = nullptr;
    int64_t (*getEnum)(const void* slot) = nullptr;
    const EnumValues& Enumerators() const;
    // ObjectRef, TransformRef, ComponentRef, AssetRef: the referenced C++ type
    std::type_index refCpp = typeid(void);
    bool (*setRef)(void* slot, Referable* target) = nullptr; // false when the target has the wrong type
    Referable* (*getRef)(const void* slot) = nullptr;
    bool (*acceptsRef)(const Referable&) = nullptr;
    const TypeInfo* RefTarget() const; // the registered type, if any
    // List
    const ValueType* element = nullptr;
    size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, size_t size) = nullptr;
    void* (*listAt)(void* list, size_t index) = nullptr;

    std::string Describe() const; // for error messages: "list of float"
};

template <class F, class Enable = void>
struct ValueTypeTraits; // specialised below and in SceneEvent.h

template <class F>
const ValueType& ValueTypeOf() {
    return ValueTypeTraits<F>::Get();
}

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(Referable& self)> address;
    // Number fields (and lists of them): the unit ("seconds"; empty for a
    // plain count or factor) and whether the registration says which values
    // it takes, a range or explicitly any. Every number field says one.
    std::string unit;
    bool valuesDeclared = false;
};

// True for a float or int32_t field, or a list of them: the fields whose
// registration gives a range (or says any value will do).
bool IsNumberField(const ValueType& type);

// Read-only state a component keeps outside its designer fields (hit points,
// a dead flag, an animator's parameters). Probes and `expect` steps read it
// by name, as they read fields; scene files cannot set it.
struct StateInfo {
    std::string name;
    // The value's type, and a reader that hands `use` the value...
    const ValueType* type = nullptr;
    std::function<void(Referable& self, const std::function<void(const void* value)>& use)> read;
    // ...or, when `type` is null, the value as JSON already.
    std::function<nlohmann::json(Referable& self)> json;
};

// ---- Types ------------------------------------------------------------------

enum class TypeCategory { Component, Asset, Interface };

// Load-time rules (TypeRules.h): what a type needs of its object and fields,
// checked once every field of a scene or asset is set.
class RuleReport;
using TypeRule = std::function<void(const Referable& self, RuleReport& report)>;
TypeRule RangeRule(const TypeInfo& type, std::string field, double min, double max);
TypeRule RequiredRule(const TypeInfo& type, std::string field);
TypeRule SizeRule(const TypeInfo& type, std::string field, size_t min, size_t max);
TypeRule ChildrenRule(size_t count, std::string what);
TypeRule NeedsRule(std::type_index component, bool (*accepts)(const Referable&));

struct TypeInfo {
    std::string name;      // namespaced: "Systems::Interaction::Reactions::ReactionClip"
    std::string shortName; // "ReactionClip"
    TypeCategory category = TypeCategory::Component;
    const char* registeredIn = ""; // the source file of the registration block
    std::type_index cpp = typeid(void);
    std::vector<std::type_index> baseCpp; // registered bases, first is the class base
    std::function<std::unique_ptr<Referable>()> create; // empty for abstract types
    bool (*isInstance)(const Referable&) = nullptr;
    uint8_t hookMask = 0; // components: which per-frame hooks the type overrides
    std::vector<std::string> extensions; // binary assets: the file extensions they load (".wav")
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<TypeRule> rules; // own rules; a base's rules hold for it too
    // Own Range rules again, for checks with no instance at hand (a
    // scenario's `set` step, read before its run).
    struct FieldRange {
        std::string field;
        double min = 0.0;
        double max = 0.0;
    };
    std::vector<FieldRange> ranges;
    std::vector<StateInfo> states;
    std::vector<std::shared_ptr<const EventTraceName>> classEvents; // named for the trace

    const TypeInfo* Base() const;
    // Own members first, then the bases'.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    const MethodInfo* FindMethod(const std::type_info& memberType, const void* member) const;
    const StateInfo* FindState(std::string_view name) const;
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    TypeInfo& Add(TypeInfo info);
    // By namespaced name or, when unique, by short name. On failure `why`
    // says "unknown" or lists the candidates of an ambiguous short name.
    const TypeInfo* Find(std::string_view name, std::string* why = nullptr) const;
    const TypeInfo* Find(std::type_index cpp) const;
    template <class T>
    const TypeInfo* Find() const { return Find(std::type_index(typeid(T))); }
    std::vector<const TypeInfo*> All() const;

    void AddEnum(std::type_index cpp, std::string name, EnumValues values);
    const EnumValues& Enumerators(std::type_index cpp) const;

private:
    std::deque<TypeInfo> m_types; // stable addresses
    std::map<std::string, const TypeInfo*, std::less<>> m_byName;
    std::multimap<std::string, const TypeInfo*, std::less<>> m_byShortName;
    std::map<std::type_index, const TypeInfo*> m_byCpp;
    std::map<std::type_index, EnumValues> m_enums;
};

template <class E>
bool RegisterEnum(const char* name, EnumValues values) {
    TypeRegistry::Instance().AddEnum(typeid(E), name, std::move(values));
    return true;
}

// ---- Value type traits ----------------------------------------------------

namespace Detail {
template <class F>
const ValueType& Simple(ValueKind kind) {
    static const ValueType t = [kind] {
        ValueType v;
        v.kind = kind;
        return v;
    }();
    return t;
}
template <class T>
constexpr ValueKind RefKind() {
    if constexpr (std::is_same_v<T, SceneObject>) return ValueKind::ObjectRef;
    else if constexpr (std::is_same_v<T, Transform>) return ValueKind::TransformRef;
    else if constexpr (std::is_base_of_v<Asset, T>) return ValueKind::AssetRef;
    else return ValueKind::ComponentRef;
}
template <class T>
bool Accepts(const Referable& r) {
    return dynamic_cast<const T*>(&r) != nullptr;
}
} // namespace Detail

template <> struct ValueTypeTraits<bool> { static const ValueType& Get() { return Detail::Simple<bool>(ValueKind::Bool); } };
template <> struct ValueTypeTraits<int32_t> { static const ValueType& Get() { return Detail::Simple<int32_t>(ValueKind::Int); } };
template <> struct ValueTypeTraits<float> { static const ValueType& Get() { return Detail::Simple<float>(ValueKind::Float); } };
template <> struct ValueTypeTraits<std::string> { static const ValueType& Get() { return Detail::Simple<std::string>(ValueKind::String); } };
template <> struct ValueTypeTraits<Vector2> { static const ValueType& Get() { return Detail::Simple<Vector2>(ValueKind::Vector2); } };
template <> struct ValueTypeTraits<Vector3> { static const ValueType& Get() { return Detail::Simple<Vector3>(ValueKind::Vector3); } };
template <> struct ValueTypeTraits<Color> { static const ValueType& Get() { return Detail::Simple<Color>(ValueKind::Color); } };

template <class E>
struct ValueTypeTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const ValueType& Get() {
        static const ValueType t = [] {
            ValueType v;
            v.kind = ValueKind::Enum;
            v.enumCpp = typeid(E);
            v.setEnum = [](void* slot, int64_t value) { *static_cast<E*>(slot) = static_cast<E>(value); };
            v.getEnum = [](const void* slot) { return static_cast<int64_t>(*static_cast<const E*>(slot)); };
            return v;
        }();
        return t;
    }
};

template <class T>
struct ValueTypeTraits<Ref<T>> {
    static const ValueType& Get() {
        static const ValueType t = [] {
            ValueType v;
            v.kind = Detail::RefKind<T>();
            v.refCpp = typeid(T);
            v.acceptsRef = &Detail::Accepts<T>;
            v.setRef = [](void* slot, Referable* target) {
                auto& ref = *static_cast<Ref<T>*>(slot);
                if (!target) {
                    ref.Reset();
                    return true;
                }
                T* typed = dynamic_cast<T*>(target);
                if (!typed) return false;
                ref = Ref<T>(typed, target->Life());
                return true;
            };
            v.getRef = [](const void* slot) -> Referable* {
                T* p = static_cast<const Ref<T>*>(slot)->TryGet();
                if (!p) return nullptr;
                if constexpr (std::is_base_of_v<Referable, T>) return p;
                else return dynamic_cast<Referable*>(p);
            };
            return v;
        }();
        return t;
    }
};

template <class E>
struct ValueTypeTraits<std::vector<E>> {
    static const ValueType& Get() {
        static const ValueType t = [] {
            ValueType v;
            v.kind = ValueKind::List;
            v.element = &ValueTypeOf<E>();
            v.listSize = [](const void* list) { return static_cast<const std::vector<E>*>(list)->size(); };
            v.listResize = [](void* list, size_t size) { static_cast<std::vector<E>*>(list)->resize(size); };
            v.listAt = [](void* list, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(list))[i]; };
            return v;
        }();
        return t;
    }
};

// ---- Method argument traits -------------------------------------------------

namespace Detail {
template <class A>
struct ArgTraits;
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; static bool From(const Argument& a) { return a.b; } };
template <> struct ArgTraits<int32_t> { static constexpr ArgKind kind = ArgKind::Int; static int32_t From(const Argument& a) { return a.i; } };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; static float From(const Argument& a) { return a.f; } };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; static const std::string& From(const Argument& a) { return a.s; } };
template <> struct ArgTraits<std::string_view> { static constexpr ArgKind kind = ArgKind::String; static std::string_view From(const Argument& a) { return a.s; } };
template <> struct ArgTraits<Vector2> { static constexpr ArgKind kind = ArgKind::Vector2; static Vector2 From(const Argument& a) { return a.v2; } };
template <> struct ArgTraits<Vector3> { static constexpr ArgKind kind = ArgKind::Vector3; static Vector3 From(const Argument& a) { return a.v3; } };
template <> struct ArgTraits<Color> { static constexpr ArgKind kind = ArgKind::Color; static Color From(const Argument& a) { return a.c; } };
template <class T>
struct ArgTraits<Ref<T>> {
    static constexpr ArgKind kind = ArgKind::Reference;
    static Ref<T> From(const Argument& a) { return a.ref.template As<T>(); }
};
template <class A>
using Plain = std::remove_cvref_t<A>;
template <class A>
ParamInfo ParamOf() {
    ParamInfo p;
    p.kind = ArgTraits<A>::kind;
    if constexpr (ArgTraits<A>::kind == ArgKind::Reference) {
        using Target = std::remove_cvref_t<decltype(*std::declval<A>())>;
        p.refCpp = typeid(Target);
        p.acceptsRef = &Accepts<Target>;
    }
    return p;
}
[[noreturn]] void ThrowArgumentCount(const std::string& method, size_t wanted, const Argument& given);
} // namespace Detail

// Fills a TypeInfo inside a registration block.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    // Inherited fields and methods come from a registered base (or interface).
    template <class B>
    TypeBuilder& Base() {
        m_info.baseCpp.push_back(typeid(B));
        return *this;
    }

    template <class F, class C>
    TypeBuilder& Field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        FieldInfo f;
        f.name = name;
        f.type = &ValueTypeOf<F>();
        f.address = [member](Referable& self) -> void* { return &(dynamic_cast<T&>(self).*member); };
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // The unit and the values of the number field registered just before:
    //   type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    // AtLeast, AtMost and Between refuse other values at load; AnyValue says
    // that every value means something (a signed offset, a designer's
    // factor) so that the field is not taken for one nobody bounded.
    TypeBuilder& Unit(const char* unit) {
        LastNumberField().unit = unit;
        return *this;
    }
    TypeBuilder& Seconds() { return Unit("seconds"); }
    TypeBuilder& WorldUnits() { return Unit("world units"); }
    TypeBuilder& Degrees() { return Unit("degrees"); }
    TypeBuilder& AtLeast(double min) { return Between(min, std::numeric_limits<double>::infinity()); }
    TypeBuilder& AtMost(double max) { return Between(-std::numeric_limits<double>::infinity(), max); }
    TypeBuilder& Between(double min, double max) { return Range(LastNumberField().name.c_str(), min, max); }
    TypeBuilder& AnyValue() {
        LastNumberField().valuesDeclared = true;
        return *this;
    }

    template <class R, class C, class... A>
    TypeBuilder& Method(const char* name, R (C::*method)(A...)) {
        AddMethod<C, A...>(name, [method](C& self, auto&&... args) { (self.*method)(args...); });
        return Remember(method);
    }
    template <class R, class C, class... A>
    TypeBuilder& Method(const char* name, R (C::*method)(A...) const) {
        AddMethod<C, A...>(name, [method](const C& self, auto&&... args) { (self.*method)(args...); });
        return Remember(method);
    }

    // A method that only the component's own deferred calls run (see
    // MethodInfo::deferredOnly); scenes wire the operation that schedules it.
    template <class R, class C>
    TypeBuilder& DeferredStep(const char* name, R (C::*method)()) {
        Method(name, method);
        m_info.methods.back().deferredOnly = true;
        return *this;
    }

    // Load-time rules, checked by the scene build, asset reads and validate
    // once every field is set (see docs/scene-format.md).
    // `check(self, report)` says what is wrong with a loaded T.
    template <class Check>
    TypeBuilder& Rule(Check check) {
        m_info.rules.push_back([check](const Referable& self, RuleReport& report) { check(dynamic_cast<const T&>(self), report); });
        return *this;
    }
    // A float or int32_t field (or a list of them) lies within [min, max].
    TypeBuilder& Range(const char* field, double min, double max) {
        for (FieldInfo& f : m_info.fields)
            if (f.name == field) f.valuesDeclared = true;
        m_info.rules.push_back(RangeRule(m_info, field, min, max));
        m_info.ranges.push_back({field, min, max});
        return *this;
    }
    // A reference field (or every element of a list of them) names something.
    TypeBuilder& Required(const char* field) {
        m_info.rules.push_back(RequiredRule(m_info, field));
        return *this;
    }
    // A list field holds from `min` to `max` elements.
    TypeBuilder& Size(const char* field, size_t min, size_t max) {
        m_info.rules.push_back(SizeRule(m_info, field, min, max));
        return *this;
    }
    // Components: the object has at least `count` children; `what` says what they are for.
    TypeBuilder& Children(size_t count, const char* what) {
        static_assert(std::is_base_of_v<Component, T>, "only a component's object has children");
        m_info.rules.push_back(ChildrenRule(count, what));
        return *this;
    }

    // Components: the object also holds a C (a class or an interface).
    template <class C>
    TypeBuilder& Needs() {
        static_assert(std::is_base_of_v<Component, T>, "only a component has an object to hold others");
        m_info.rules.push_back(NeedsRule(typeid(C), &Detail::Accepts<C>));
        return *this;
    }

    // Read-only state, by a data member (`&C::m_isDead`, with NODRETH_REFLECTED
    // when private) or a getter taking nothing (`&C::CurrentHealth`).
    template <class M>
    TypeBuilder& State(const char* name, M member) {
        static_assert(std::is_member_pointer_v<M>, "state is read by a member or a getter");
        using V = std::remove_cvref_t<std::invoke_result_t<M, T&>>;
        StateInfo st;
        st.name = name;
        st.type = &ValueTypeOf<V>();
        st.read = [member](Referable& self, const std::function<void(const void*)>& use) {
            const V value = std::invoke(member, dynamic_cast<T&>(self));
            use(&value);
        };
        m_info.states.push_back(std::move(st));
        return *this;
    }
    // Read-only state that has no field type (a map of names to values): the
    // reader writes it as JSON. The registering file includes nlohmann/json.hpp.
    template <class Reader>
    TypeBuilder& StateJson(const char* name, Reader reader) {
        StateInfo st;
        st.name = name;
        st.json = [reader](Referable& self) { return reader(dynamic_cast<T&>(self)); };
        m_info.states.push_back(std::move(st));
        return *this;
    }

    // A class-wide event (a static member), so that a run can trace its raises.
    template <class... A>
    TypeBuilder& ClassEvent(const char* name, Event<void(A...)>* event) {
        auto traceName = std::make_shared<const EventTraceName>(EventTraceName{m_info.name, name});
        event->SetTraceName(traceName.get());
        m_info.classEvents.push_back(std::move(traceName));
        return *this;
    }

    // A rule on the fixed argument of every overload of `method` that takes
    // one, checked where wiring and scenario steps are read.
    template <class Check>
    TypeBuilder& ArgumentRule(const char* method, Check check) {
        bool found = false;
        for (MethodInfo& m : m_info.methods) {
            if (m.name != method || m.arg == ArgKind::None) continue;
            m.checkArgument = check;
            found = true;
        }
        assert(found && "ArgumentRule before its Method?");
        (void)found;
        return *this;
    }

    // Binary asset types: the file extensions they read (".wav", ".png").
    TypeBuilder& Extensions(std::vector<std::string> extensions) {
        m_info.extensions = std::move(extensions);
        return *this;
    }

    TypeInfo& Info() { return m_info; }

private:
    template <class M>
    TypeBuilder& Remember(M method) {
        m_info.methods.back().isMember = [method](const std::type_info& type, const void* member) {
            return type == typeid(M) && *static_cast<const M*>(member) == method;
        };
        return *this;
    }
    FieldInfo& LastNumberField() {
        assert(!m_info.fields.empty() && IsNumberField(*m_info.fields.back().type) && "A unit or range before its number Field?");
        return m_info.fields.back();
    }

    template <class C, class... A, class Call>
    TypeBuilder& AddMethod(const char* name, Call call) {
        static_assert(std::is_base_of_v<C, T>, "method of another class");
        MethodInfo m;
        m.name = name;
        m.params = {Detail::ParamOf<Detail::Plain<A>>()...};
        if constexpr (sizeof...(A) == 0) {
            m.invoke = [call](Referable& self, const Argument&) { call(dynamic_cast<T&>(self)); };
        } else if constexpr (sizeof...(A) == 1) {
            using Arg = Detail::Plain<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = m.params[0].kind;
            m.refCpp = m.params[0].refCpp;
            m.acceptsRef = m.params[0].acceptsRef;
            m.invoke = [call](Referable& self, const Argument& a) {
                call(dynamic_cast<T&>(self), Detail::ArgTraits<Arg>::From(a));
            };
        } else {
            m.arg = ArgKind::List;
            m.invoke = [call, method = std::string(name)](Referable& self, const Argument& a) {
                if (a.kind != ArgKind::List || a.list.size() != sizeof...(A))
                    Detail::ThrowArgumentCount(method, sizeof...(A), a);
                [&]<size_t... I>(std::index_sequence<I...>) {
                    call(dynamic_cast<T&>(self), Detail::ArgTraits<Detail::Plain<A>>::From(a.list[I])...);
                }(std::index_sequence_for<A...>{});
            };
        }
        m_info.methods.push_back(std::move(m));
        return *this;
    }

    TypeInfo& m_info;
};

} // namespace Engine
