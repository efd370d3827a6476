// Reads designer-set values from JSON into registered fields, and writes
// them back out (probes, round trips). Generic over the type registry: any
// registered component or asset type loads with no code of its own.
#pragma once

#include "engine/core/SceneEvent.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace Engine {

class Asset;
class Component;
class SceneObject;

// Where references in values lead: objects by path, assets by path under assets/.
class ValueContext {
public:
    virtual ~ValueContext() = default;
    // The object at `path` ("Hall/Door/Hinge"), or nullptr with `error` set.
    virtual Ref<SceneObject> FindObject(std::string_view path, std::string& error) = 0;
    // The shared asset at `path` (relative to assets/), or nullptr with `error` set.
    virtual std::shared_ptr<Asset> FindAsset(const std::string& path, std::type_index expected, std::string& error) = 0;
};

// Reads `value` into the field storage `slot` of type `type`. Every problem
// is added to `errors` under `where`; returns false when there was one.
bool ReadValue(const nlohmann::json& value, const ValueType& type, void* slot, ValueContext& context,
               const std::string& where, ErrorList& errors);

// Reads a fixed argument of a registered method: one value, or for a method
// of several parameters a list with one value per parameter.
bool ReadArgument(const nlohmann::json& value, const MethodInfo& method, Argument& out, ValueContext& context,
                  std::string& error);

// Reads one wired call {"object", "type", "method", "argument"} of an event
// of kind `eventKind` (SceneEvent, SceneEventFloat or SceneEventBool).
bool ReadWiredCall(const nlohmann::json& value, ValueKind eventKind, WiredCall& out, ValueContext& context,
                   const std::string& where, ErrorList& errors);

// The field's value as scene files write it.
nlohmann::json WriteValue(const ValueType& type, const void* slot);
nlohmann::json WriteArgument(const Argument& argument);
// "float, 3-vector": a method's parameter kinds, for messages.
std::string DescribeParams(const MethodInfo& method);

// Built-in callables every object and component offers to wiring, scenario
// calls and probes: "SetActive" (bool) on target type "SceneObject", and
// "SetEnabled" (bool) on any component type.
const MethodInfo& SetActiveMethod();
const MethodInfo& SetEnabledMethod();
// The method `name` of `type`, including the built-in "SetEnabled". A name
// registered more than once (overloads) gives the first registered.
const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name);
// The overload of `name` that takes `count` arguments, or nullptr.
const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name, size_t count);
// The same for a call with `argument` (nullptr: none): among methods
// registered under one name (overloads), the one whose argument fits it.
const MethodInfo* FindCallable(const TypeInfo& type, std::string_view name, const nlohmann::json* argument);
// True for "SceneObject" and "Engine::SceneObject", the target type of "SetActive".
bool IsObjectTypeName(std::string_view name);

// The first component of `object` that is a `type`.
Ref<Component> FindComponentOf(const SceneObject& object, const TypeInfo& type);

} // namespace Engine
