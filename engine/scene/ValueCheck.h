// Checks a value written for a registered field or method argument with no
// scene to resolve it in (a scenario file read before its run, `validate`):
// its kind, whole numbers that fit, numbers a float holds, enumerator names,
// list elements, and that a reference is a path. Whether a path names a
// real object only the run can say.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {

// False with `error` ("m_speed: expected float, got a string") when a run
// would refuse `value` for the field.
bool CheckFieldValue(const FieldInfo& field, const nlohmann::json& value, std::string& error);
// False with `error` when `value` (a number or a list of them) lies outside
// a range rule of `type` or its bases on `field`.
bool CheckFieldRange(const TypeInfo& type, const std::string& field, const nlohmann::json& value, std::string& error);
// The same for the fixed argument of a call (`value` null: none given).
bool CheckArgument(const MethodInfo& method, const nlohmann::json* value, std::string& error);

// A scenario's {"type", "method", "argument"} and {"type", "field", "value"}
// steps, checked as far as the file can say (the object waits for the run).
bool CheckCallStep(const nlohmann::json& step, std::string& error);
bool CheckSetStep(const nlohmann::json& step, std::string& error);

} // namespace Engine
