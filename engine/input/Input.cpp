/*
 * Keeps one input state for the whole process behind free functions. An axis holds its last value
 * until it is set again, while pointer samples pile up until a TakePointers call empties the
 * queue.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace Engine::Input {
namespace {
struct State {
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::vector<PointerSample> pointers;
    Vector2 screen{1280.0f, 720.0f};
    ScreenPointResolver resolver;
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

// Clamps before storing, so 2.5 is kept as 1; an unknown name changes nothing.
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
    // Cleared before the swap, or the caller's old samples would enter the queue as new ones.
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

void Reset() {
    // The resolver is moved out first because the assignment below replaces the whole state.
    ScreenPointResolver keep = std::move(S().resolver);
    S() = State{};
    S().resolver = std::move(keep);
}

} // namespace Engine::Input
