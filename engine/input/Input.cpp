#include "engine/input/Input.h"

#include "engine/core/Session.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace Engine::Input {
namespace {
// What the player's hands do: each world has its own, so that two worlds
// (or a test and the scenario it runs) never read each other's fingers.
struct Queue {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::vector<PointerSample> pointers;
    int64_t presses[3] = {0, 0, 0};
    bool buttons[6] = {};
    float gamepadAxes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
// The last world's queue, so that a frame's many reads skip the service
// lookup; the queue forgets itself here as its world goes (a later world may
// sit at the same address).
struct LastQueue {
    const World* world = nullptr;
    Queue* queue = nullptr;
};
LastQueue g_last;

class InputQueue final : public WorldService {
public:
    explicit InputQueue(World&) {}
    ~InputQueue() override {
        if (g_last.queue == &queue) g_last = {};
    }
    Queue queue;
};
// Before any world exists.
Queue& Unowned() {
    static Queue q;
    return q;
}
Queue& Q() {
    World* world = World::Current();
    if (!world) return Unowned();
    if (world != g_last.world) g_last = {world, &world->Service<InputQueue>().queue};
    return *g_last.queue;
}

// The screen is the process's (one window), and so is its focus.
struct Screen {
    Vector2 size{1280.0f, 720.0f};
    ScreenPointResolver resolver;
    bool focused = true;
};
Screen& S() {
    static Screen s;
    return s;
}
[[maybe_unused]] const bool kUnownedSetting = Session::Register(
    "input before any world", [] { return [saved = Unowned()] { Unowned() = saved; }; },
    [] { return std::to_string(Unowned().pointers.size()) + " pointer samples"; });
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "screen",
    [] {
        return [size = S().size, focused = S().focused] {
            S().size = size;
            S().focused = focused;
        };
    },
    [] {
        return std::to_string(static_cast<int>(S().size.x)) + "x" + std::to_string(static_cast<int>(S().size.y)) +
               (S().focused ? ", focused" : ", not focused");
    });
} // namespace

float GetAxis(std::string_view name) {
    if (name == "Horizontal") return Q().horizontal;
    if (name == "Vertical") return Q().vertical;
    return 0.0f;
}

void SetAxis(std::string_view name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal") Q().horizontal = value;
    else if (name == "Vertical") Q().vertical = value;
}

void PushPointer(const PointerSample& sample) { Q().pointers.push_back(sample); }

std::vector<PointerSample> TakePointers() {
    std::vector<PointerSample> out;
    out.swap(Q().pointers);
    return out;
}

void TakePointers(std::vector<PointerSample>& out) {
    out.clear();
    out.swap(Q().pointers);
}

Vector2 ScreenSize() { return S().size; }
void SetScreenSize(Vector2 size) { S().size = size; }

void SetScreenPointResolver(ScreenPointResolver resolver) { S().resolver = std::move(resolver); }

std::optional<Vector2> ScreenPointOf(const SceneObject& object) {
    if (!S().resolver) return std::nullopt;
    return S().resolver(object);
}

void Press(Command command) { ++Q().presses[static_cast<int>(command)]; }
int64_t Presses(Command command) { return Q().presses[static_cast<int>(command)]; }

void SetGamepadButton(GamepadButton button, bool down) {
    bool& held = Q().buttons[static_cast<int>(button)];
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
    Q().gamepadAxes[static_cast<int>(axis)] = value;
}

float GetGamepadAxis(GamepadAxis axis) { return Q().gamepadAxes[static_cast<int>(axis)]; }

Vector2 GamepadStick(bool right) {
    const float* a = Q().gamepadAxes;
    return right ? Vector2(a[2], a[3]) : Vector2(a[0], a[1]);
}

void SetFocused(bool focused) { S().focused = focused; }
bool IsFocused() { return S().focused; }

void Reset() {
    Q() = Queue{};
    S().size = Screen{}.size;
    S().focused = true;
}

} // namespace Engine::Input
