#include "engine/input/Input.h"

#include "engine/core/Session.h"
#include "engine/core/World.h"

#include <algorithm>

namespace Engine::Input {
namespace {
// What the player's hands do: each world has its own, so that two worlds
// (or a test and the scenario it runs) never read each other's fingers.
struct Queue {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::vector<PointerSample> pointers;
};
class InputQueue final : public WorldService {
public:
    explicit InputQueue(World&) {}
    Queue queue;
};
// Before any world exists.
Queue& Unowned() {
    static Queue q;
    return q;
}
Queue& Q() {
    World* world = World::Current();
    return world ? world->Service<InputQueue>().queue : Unowned();
}

// The screen is the process's (one window).
struct Screen {
    Vector2 size{1280.0f, 720.0f};
    ScreenPointResolver resolver;
};
Screen& S() {
    static Screen s;
    return s;
}
[[maybe_unused]] const bool kUnownedSetting = Session::Register(
    "input before any world", [] { return [saved = Unowned()] { Unowned() = saved; }; },
    [] { return std::to_string(Unowned().pointers.size()) + " pointer samples"; });
[[maybe_unused]] const bool kSessionSetting = Session::Register(
    "screen", [] { return [size = S().size] { S().size = size; }; },
    [] { return std::to_string(static_cast<int>(S().size.x)) + "x" + std::to_string(static_cast<int>(S().size.y)); });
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

void Reset() {
    Q() = Queue{};
    S().size = Screen{}.size;
}

} // namespace Engine::Input
