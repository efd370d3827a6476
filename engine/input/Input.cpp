#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace Engine::Input {
namespace {
struct State {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::vector<PointerSample> pointers;
    Vector2 screen{1280.0f, 720.0f};
    ScreenPointResolver resolver;
    int64_t presses[3] = {0, 0, 0};
    bool buttons[6] = {};
    float gamepadAxes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool focused = true;
};
State& S() {
    static State s;
    return s;
}
} // namespace

float GetAxis(std::string_view name) {
    if (name == "Horizontal") return S().horizontal;
    if (name == "Vertical") return S().vertical;
    return 0.0f;
}

void SetAxis(std::string_view name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal") S().horizontal = value;
    else if (name == "Vertical") S().vertical = value;
}

void PushPointer(const PointerSample& sample) { S().pointers.push_back(sample); }

std::vector<PointerSample> TakePointers() {
    std::vector<PointerSample> out;
    out.swap(S().pointers);
    return out;
}

void TakePointers(std::vector<PointerSample>& out) {
    out.clear();
    out.swap(S().pointers);
}

Vector2 ScreenSize() { return S().screen; }
void SetScreenSize(Vector2 size) { S().screen = size; }

void SetScreenPointResolver(ScreenPointResolver resolver) { S().resolver = std::move(resolver); }

std::optional<Vector2> ScreenPointOf(const SceneObject& object) {
    if (!S().resolver) return std::nullopt;
    return S().resolver(object);
}

void Press(Command command) { ++S().presses[static_cast<int>(command)]; }
int64_t Presses(Command command) { return S().presses[static_cast<int>(command)]; }

void SetGamepadButton(GamepadButton button, bool down) {
    bool& held = S().buttons[static_cast<int>(button)];
    const bool pressed = down && !held;
    held = down;
    if (!pressed) return;
    switch (button) {
    case GamepadButton::South: Press(Command::Interact); break;
    case GamepadButton::North: Press(Command::Inventory); break;
    case GamepadButton::Start:
    case GamepadButton::Back: Press(Command::Pause); break;
    case GamepadButton::East:
    case GamepadButton::West: break;
    }
}

void SetGamepadAxis(GamepadAxis axis, float value) {
    value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    // The dead zone is taken off and the rest stretched back to 0..1, so a
    // stick pushed all the way still reads 1 and a resting one reads 0.
    const float magnitude = std::abs(value);
    value = magnitude <= GamepadDeadZone ? 0.0f : std::copysign((magnitude - GamepadDeadZone) / (1.0f - GamepadDeadZone), value);
    S().gamepadAxes[static_cast<int>(axis)] = value;
}

float GetGamepadAxis(GamepadAxis axis) { return S().gamepadAxes[static_cast<int>(axis)]; }

Vector2 GamepadStick(bool right) {
    const float* a = S().gamepadAxes;
    return right ? Vector2(a[2], a[3]) : Vector2(a[0], a[1]);
}

void SetFocused(bool focused) { S().focused = focused; }
bool IsFocused() { return S().focused; }

void Reset() {
    ScreenPointResolver keep = std::move(S().resolver);
    S() = State{};
    S().resolver = std::move(keep);
}

} // namespace Engine::Input
