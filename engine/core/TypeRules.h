// Load-time rules: what a registered type needs of its object and fields
// (children, list sizes, references that must be set, number ranges). The
// scene build, asset reads and `nodreth validate` check them once every
// field is set, so a bad scene is refused before it runs and gameplay code
// can trust its data. Declared in the registration block:
//
//   NODRETH_COMPONENT(VirtualJoystick) {
//       type.Field("radiusFactor", &VirtualJoystick::radiusFactor);
//       type.Range("radiusFactor", 1, 100);
//       type.Children(1, "the knob");
//       type.Rule([](const VirtualJoystick& self, Engine::RuleReport& report) {
//           if (...) report.Whole("the background needs a width and a height");
//       });
//   }
#pragma once

#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class RuleReport {
public:
    struct Problem {
        std::string field; // "m_speed", "m_points[2]"; empty for the component or asset as a whole
        std::string message;
    };

    // A problem with one field (its JSON path gets the message).
    void Field(std::string_view field, std::string message) { m_problems.push_back({std::string(field), std::move(message)}); }
    // A problem with the component (its object) or the asset as a whole.
    void Whole(std::string message) { m_problems.push_back({{}, std::move(message)}); }

    const std::vector<Problem>& Problems() const { return m_problems; }
    bool Empty() const { return m_problems.empty(); }

private:
    std::vector<Problem> m_problems;
};

// Runs the rules of `type` and of every registered base on `self`.
void CheckRules(const TypeInfo& type, const Referable& self, RuleReport& report);

// "a Vector3", "an Image": the article English wants before a name.
std::string WithArticle(std::string_view noun);

} // namespace Engine
