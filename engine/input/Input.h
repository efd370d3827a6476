// Named input axes and raw pointer samples. The window (mouse, touch,
// keyboard) and headless scenario steps feed them; the UI layer drains the
// pointer samples once per frame and routes them to UI rectangles.
// The axes and samples are the current world's own (World::Current): a new
// world starts with none, and two worlds never share them.
#pragma once

#include "engine/math/Math.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

struct PointerSample {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    int id = 0;              // 0 is the mouse's left button; each finger has its own id
    Vector2 position{0.0f};  // screen pixels, origin at the bottom left, y up
};

namespace Input {

// "Horizontal" and "Vertical", each -1..1; any other name reads 0.
float GetAxis(std::string_view name);
void SetAxis(std::string_view name, float value);

void PushPointer(const PointerSample& sample);
// Every sample since the last call, oldest first.
std::vector<PointerSample> TakePointers();
// The same into `out`, whose old buffer takes the next samples: a caller that
// keeps `out` from frame to frame makes no allocation.
void TakePointers(std::vector<PointerSample>& out);

// The screen (window) size in pixels; headless runs use 1280x720.
Vector2 ScreenSize();
void SetScreenSize(Vector2 size);

// Where on the screen a UI object sits (its rectangle's centre), for
// "tap this object" steps; the UI layer installs the resolver.
using ScreenPointResolver = std::function<std::optional<Vector2>(const SceneObject&)>;
void SetScreenPointResolver(ScreenPointResolver resolver);
std::optional<Vector2> ScreenPointOf(const SceneObject& object);

// Back to no axes, no pointers (of the current world), the default screen.
void Reset();

} // namespace Input
} // namespace Engine
