// Scenario steps for keys, the gamepad and the window's focus; each feeds
// the same input entry points as the window and the browser page.
//
//   {"step": "key", "key": "Escape"}                         a press (also "Back", a phone's Back button)
//   {"step": "focus", "focused": false}                      the game loses (or regains) the player's attention
//   {"step": "gamepadButton", "button": "Start"}             a press and release; "down": true/false holds or lets go
//   {"step": "gamepadAxis", "axis": "LeftY", "value": 1}     held until set again (LeftX, LeftY, RightX, RightY; y up)
#include "engine/input/Input.h"
#include "engine/scenario/Scenario.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

using Engine::Scenario::Context;
using Engine::Input::GamepadAxis;
using Engine::Input::GamepadButton;

constexpr std::array<std::pair<std::string_view, GamepadButton>, 6> kButtons{{
    {"South", GamepadButton::South}, {"East", GamepadButton::East}, {"West", GamepadButton::West},
    {"North", GamepadButton::North}, {"Back", GamepadButton::Back}, {"Start", GamepadButton::Start},
}};
constexpr std::array<std::pair<std::string_view, GamepadAxis>, 4> kAxes{{
    {"LeftX", GamepadAxis::LeftX}, {"LeftY", GamepadAxis::LeftY}, {"RightX", GamepadAxis::RightX}, {"RightY", GamepadAxis::RightY},
}};

template <class T, size_t N>
std::optional<T> Find(const std::array<std::pair<std::string_view, T>, N>& table, const nlohmann::json& name) {
    if (!name.is_string()) return std::nullopt;
    for (const auto& [text, value] : table)
        if (name.get<std::string>() == text) return value;
    return std::nullopt;
}

bool CheckKey(const nlohmann::json& step, std::string& error) {
    if (step.contains("key") && (step["key"] == "Escape" || step["key"] == "Back")) return true;
    error = "needs \"key\": \"Escape\" or \"Back\"";
    return false;
}

bool CheckFocus(const nlohmann::json& step, std::string& error) {
    if (step.contains("focused") && step["focused"].is_boolean()) return true;
    error = "needs \"focused\": true or false";
    return false;
}

bool CheckButton(const nlohmann::json& step, std::string& error) {
    if (!step.contains("button") || !Find(kButtons, step["button"])) {
        error = "needs \"button\": South, East, West, North, Back or Start";
        return false;
    }
    if (step.contains("down") && !step["down"].is_boolean()) {
        error = "\"down\" is true or false";
        return false;
    }
    return true;
}

bool CheckAxis(const nlohmann::json& step, std::string& error) {
    if (!step.contains("axis") || !Find(kAxes, step["axis"])) {
        error = "needs \"axis\": LeftX, LeftY, RightX or RightY";
        return false;
    }
    if (!step.contains("value") || !step["value"].is_number() || !(std::abs(step["value"].get<double>()) <= 1.0)) {
        error = "needs \"value\" (a number from -1 to 1)";
        return false;
    }
    return true;
}

const bool registered = [] {
    Engine::Scenario::RegisterStep(
        "key", [](Context&, const nlohmann::json&, std::string&) {
            Engine::Input::Press(Engine::Input::Command::Pause);
            return true;
        },
        CheckKey);
    Engine::Scenario::RegisterStep(
        "focus", [](Context&, const nlohmann::json& step, std::string&) {
            Engine::Input::SetFocused(step["focused"].get<bool>());
            return true;
        },
        CheckFocus);
    Engine::Scenario::RegisterStep(
        "gamepadButton", [](Context&, const nlohmann::json& step, std::string&) {
            const GamepadButton button = *Find(kButtons, step["button"]);
            if (step.contains("down")) {
                Engine::Input::SetGamepadButton(button, step["down"].get<bool>());
            } else {
                Engine::Input::SetGamepadButton(button, true);
                Engine::Input::SetGamepadButton(button, false);
            }
            return true;
        },
        CheckButton);
    Engine::Scenario::RegisterStep(
        "gamepadAxis", [](Context&, const nlohmann::json& step, std::string&) {
            Engine::Input::SetGamepadAxis(*Find(kAxes, step["axis"]), step["value"].get<float>());
            return true;
        },
        CheckAxis);
    return true;
}();

} // namespace
