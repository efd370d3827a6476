// Named input axes and raw pointer samples. The window (mouse, touch,
// keyboard) and headless scenario steps feed them; the UI layer drains the
// pointer samples once per frame and routes them to UI rectangles.
// The axes, samples, presses and gamepad are the current world's own
// (World::Current): a new world starts with none, and two worlds never share
// them. The screen and its focus are the process's.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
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

// ---- What the player asks for, whatever pressed it -----------------------
// Escape on a keyboard, a phone's Back and a gamepad's Start or Back all ask
// for the pause; the gamepad's face buttons interact and open the bag.
enum class Command { Pause, Interact, Inventory };
void Press(Command command);
// How many times `command` was pressed since the start: a reader keeps the
// count it saw last, so that every reader hears every press once.
int64_t Presses(Command command);

// ---- The gamepad -----------------------------------------------------------
// Fed by whatever reads a controller (SDL's game controller on the desktop,
// the browser's Gamepad API on the web, scenario steps), in the standard
// layout: South is the bottom face button, North the top one.
enum class GamepadButton { South, East, West, North, Back, Start };
enum class GamepadAxis { LeftX, LeftY, RightX, RightY };
// A press (down after up) of a mapped button presses its command.
void SetGamepadButton(GamepadButton button, bool down);
// -1..1, x to the right and y up (a feeder whose y points down flips it);
// values inside the dead zone read 0.
void SetGamepadAxis(GamepadAxis axis, float value);
float GetGamepadAxis(GamepadAxis axis);
// The left or right stick as one vector; the same for both feeders.
Vector2 GamepadStick(bool right);
constexpr float GamepadDeadZone = 0.15f;

// ---- The window or page -----------------------------------------------------
// Whether the game has the player's attention: false while another window or
// app is in front, the window is minimised or the page is hidden.
void SetFocused(bool focused);
bool IsFocused();

// Back to no axes, no pointers, nothing pressed (of the current world), the
// default screen, focused.
void Reset();

} // namespace Input
} // namespace Engine
