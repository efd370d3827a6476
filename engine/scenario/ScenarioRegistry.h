// Inside the scenario runner: the registry of device keys, step kinds and
// expectation subjects, and the key checks and lookups the built-in steps
// share. Code outside engine/scene/Scenario* uses Scenario.h.
#pragma once

#include "engine/math/Math.h"
#include "engine/scenario/Scenario.h"

#include <map>
#include <string>

namespace Engine {

class Component;
struct TypeInfo;

namespace Scenario::Detail {

struct StepKind {
    StepHandler run;
    StepCheck check;
};

struct DeviceKey {
    DeviceHandler apply;
    DeviceCheck check;
};

struct Registry {
    std::map<std::string, DeviceKey> device;
    std::map<std::string, StepKind> steps;
    std::map<std::string, ExpectReader> expectations;
};

// Built on first use with every built-in key and step.
Registry& TheRegistry();
void RegisterBuiltInSteps(Registry& r);
void RegisterExpectStep(Registry& r);

ScreenshotTaker& Screenshots();

// ---- Shared by the built-in steps ------------------------------------------

bool NeedString(const nlohmann::json& step, const char* key, std::string& error);

// The component of the step's "type" on its "object"; for type "SceneObject"
// `component` and `type` stay null.
bool FindTarget(Context& c, const nlohmann::json& step, SceneObject*& object, Component*& component,
                const TypeInfo*& type, std::string& error);

// A registered field's or read-only state's value (as scene files write
// it) by name; false with `error` set when `type` has neither.
bool ReadRegistered(Component& component, const TypeInfo& type, const std::string& name, nlohmann::json& out,
                    std::string& error);

// A position or rotation rounded to 1e-4, as the trace writes them.
nlohmann::json Rounded(Vector3 v);

} // namespace Scenario::Detail
} // namespace Engine
