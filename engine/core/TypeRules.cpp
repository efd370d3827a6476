/*
 * Builds the checks that a registered type can declare for its fields and its object, and runs
 * them. Each factory returns a closure that reads `self` and adds a problem to the RuleReport when
 * the check fails; a check that passes adds nothing. Field rules hold a field name and look it up
 * at check time through FieldSlot, then, except for the size rule, go through ForEachValue so that
 * one rule covers a single value or a list. CheckRules walks a type's rules and then those of its
 * bases, and does not stop at a problem, so one run gathers them all.
 */
#include "engine/core/TypeRules.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace Engine {

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 1.0 reads "1", 1234567 reads
// "1.23457e+06".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The field's storage in `self`; null (and a problem said) when the rule
// names a field the type never registered: a registration slip, but one a
// check of the data is the first to meet.
void* FieldSlot(const TypeInfo& type, const std::string& name, const Referable& self, const FieldInfo*& field,
                RuleReport& report) {
    field = type.FindField(name);
    if (!field) {
        report.Whole("a rule of " + type.name + " names '" + name + "', which is no registered field");
        return nullptr;
    }
    // The const is cast away to call the accessor, which leaves a plain void*. Callers must not
    // write through it, since `self` was promised const.
    return field->address(const_cast<Referable&>(self));
}

// Calls `each(type, slot, name)` for a single value, or for every element of a list ("m_steps[2]").
template <class Each>
void ForEachValue(const ValueType& type, void* slot, const std::string& name, Each each) {
    // One level is unrolled: an element that is itself a list reaches `each` whole. An empty list
    // makes no calls, so a range or required rule passes on it; only a size rule can refuse it.
    if (type.kind != ValueKind::List) {
        each(type, slot, name);
        return;
    }
    for (size_t i = 0, n = type.listSize(slot); i < n; ++i)
        each(*type.element, type.listAt(slot, i), name + "[" + std::to_string(i) + "]");
}

bool IsReference(ValueKind kind) {
    return kind == ValueKind::ObjectRef || kind == ValueKind::TransformRef || kind == ValueKind::ComponentRef ||
           kind == ValueKind::AssetRef;
}

std::string RefNoun(const ValueType& t) {
    if (t.kind == ValueKind::ObjectRef || t.kind == ValueKind::TransformRef) return "an object";
    const TypeInfo* target = t.RefTarget();
    // A target type that isn't registered still gets a name, from its C++ type.
    return WithArticle(target ? target->name : DemangledName(t.refCpp.name()));
}

std::string ShortName(const Component& component) {
    return component.Type() ? component.Type()->shortName : std::string("component");
}

void CheckOwnAndBases(const TypeInfo& type, const Referable& self, RuleReport& report, int depth) {
    // Registered bases form a short chain; the bound only guards a registration loop.
    if (depth > 16) return;
    // A type's own rules come first, then its bases depth first. A base reached by two paths runs
    // its rules twice, and an unregistered base is skipped along with whatever lies above it.
    for (const TypeRule& rule : type.rules) rule(self, report);
    for (std::type_index base : type.baseCpp)
        if (const TypeInfo* b = TypeRegistry::Instance().Find(base)) CheckOwnAndBases(*b, self, report, depth + 1);
}

} // namespace

// Problems are added to what `report` already holds, so one report can serve several objects.
void CheckRules(const TypeInfo& type, const Referable& self, RuleReport& report) {
    CheckOwnAndBases(type, self, report, 0);
}

std::string WithArticle(std::string_view noun) {
    // Namespaced names read by their first letter too: "an Engine::Image".
    const char first = noun.empty() ? 'x' : static_cast<char>(std::tolower(static_cast<unsigned char>(noun.front())));
    // The letter decides, not the sound. An empty noun counts as starting with a consonant.
    const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
    return (vowel ? "an " : "a ") + std::string(noun);
}

// Both limits are inclusive, and an infinite one leaves that side open. The closure keeps `type`
// by reference, as the other field rules do, so the TypeInfo must outlive the rule and stay at its
// address.
TypeRule RangeRule(const TypeInfo& type, std::string field, double min, double max) {
    return [&type, field, min, max](const Referable& self, RuleReport& report) {
        const FieldInfo* f = nullptr;
        void* slot = FieldSlot(type, field, self, f, report);
        if (!slot) return;
        ForEachValue(*f->type, slot, field, [&](const ValueType& t, void* value, const std::string& name) {
            double v = 0.0;
            if (t.kind == ValueKind::Float)
                v = static_cast<double>(*static_cast<const float*>(value));
            else if (t.kind == ValueKind::Int)
                v = static_cast<double>(*static_cast<const int32_t*>(value));
            else {
                report.Field(name, "a range rule needs a number field, and this is " + WithArticle(t.Describe()));
                return;
            }
            // Written as "inside, so return" so that a NaN, which fails both comparisons, is
            // reported. With limits 1 and 100, a 0 gives "must be from 1 to 100, is 0".
            if (v >= min && v <= max) return;
            const std::string unit = f->unit.empty() ? "" : " (" + f->unit + ")";
            if (max == std::numeric_limits<double>::infinity())
                report.Field(name, "must be at least " + Number(min) + ", is " + Number(v) + unit);
            else if (min == -std::numeric_limits<double>::infinity())
                report.Field(name, "must be at most " + Number(max) + ", is " + Number(v) + unit);
            else
                report.Field(name, "must be from " + Number(min) + " to " + Number(max) + ", is " + Number(v) + unit);
        });
    };
}

// On a list, each element must be set, and the problem names the one that isn't, such as
// "m_points[1]".
TypeRule RequiredRule(const TypeInfo& type, std::string field) {
    return [&type, field](const Referable& self, RuleReport& report) {
        const FieldInfo* f = nullptr;
        void* slot = FieldSlot(type, field, self, f, report);
        if (!slot) return;
        ForEachValue(*f->type, slot, field, [&](const ValueType& t, void* value, const std::string& name) {
            if (!IsReference(t.kind))
                report.Field(name, "a required field must be a reference, and this is " + WithArticle(t.Describe()));
            else if (!t.getRef(value))
                report.Field(name, "must name " + RefNoun(t) + " (it is not set)");
        });
    };
}

TypeRule SizeRule(const TypeInfo& type, std::string field, size_t min, size_t max) {
    return [&type, field, min, max](const Referable& self, RuleReport& report) {
        const FieldInfo* f = nullptr;
        void* slot = FieldSlot(type, field, self, f, report);
        if (!slot) return;
        // The list itself is measured here, so this rule skips ForEachValue, which would hand over
        // its elements.
        if (f->type->kind != ValueKind::List) {
            report.Field(field, "a size rule needs a list field");
            return;
        }
        const size_t n = f->type->listSize(slot);
        if (n < min || n > max)
            report.Field(field, (min == max ? "must hold " + std::to_string(min)
                                            : "must hold from " + std::to_string(min) + " to " + std::to_string(max)) +
                                    " elements, holds " + std::to_string(n));
    };
}

// For a `self` that is no component, such as an asset, there is no object to look at and the rule
// passes.
TypeRule ChildrenRule(size_t count, std::string what) {
    return [count, what](const Referable& self, RuleReport& report) {
        const auto* component = dynamic_cast<const Component*>(&self);
        if (!component) return;
        const size_t n = component->Object().GetTransform().ChildCount();
        // `count` is a minimum, so extra children are fine. With a count of 2 and one child, the
        // message says "needs 2 child objects" and "has 1".
        if (n < count)
            report.Whole("object '" + component->Object().Path() + "' needs " +
                         (count == 1 ? std::string("a child object") : std::to_string(count) + " child objects") +
                         " (" + what + ") for its " +
                         ShortName(*component) + ", and has " +
                         (n == 0 ? "none" : std::to_string(n)));
    };
}

// `accepts` alone decides whether a component fits; `needed` serves only to name the type in the
// message.
TypeRule NeedsRule(std::type_index needed, bool (*accepts)(const Referable&)) {
    return [needed, accepts](const Referable& self, RuleReport& report) {
        const auto* component = dynamic_cast<const Component*>(&self);
        if (!component) return;
        // One match is enough, and a component already marked dead doesn't count.
        for (const auto& c : component->Object().Components())
            if (c->IsAlive() && accepts(*c)) return;
        const TypeInfo* t = TypeRegistry::Instance().Find(needed);
        report.Whole("object '" + component->Object().Path() + "' needs " +
                     WithArticle(t ? t->name : DemangledName(needed.name())) + " beside its " +
                     ShortName(*component));
    };
}

} // namespace Engine
