// The window the game draws in, and its input: a desktop window with an
// OpenGL 3.3 core context, or a browser canvas with WebGL 2. Events come in
// the engine's terms (pointers in pixels from the bottom left, the named
// axes), so nothing above the platform sees the window system.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Engine::Platform {

struct WindowOptions {
    int width = 1280; // pixels
    int height = 720;
    bool fullscreen = false;
    bool sizeGiven = false; // a size asked for must fit the screen; the default shrinks to fit
};

struct WindowEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Axis, Resized, QuitAsked };
    Kind kind = Kind::QuitAsked;
    // Pointers: the mouse's left button is 0, each finger the lowest free id from 1.
    int pointer = 0;
    float x = 0.0f, y = 0.0f; // pixels from the bottom left
    // Axes: "Horizontal" or "Vertical", -1..1.
    const char* axis = nullptr;
    float value = 0.0f;
};

class Window {
public:
    virtual ~Window() = default;
    // Hands every event since the last call to `sink`, in the order they came.
    virtual void PollEvents(const std::function<void(const WindowEvent&)>& sink) = 0;
    // The drawable size now, in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Shows what was drawn this frame.
    virtual void Present() = 0;
};

// Opens the window with its graphics context current. Null with `why` when
// it cannot; `badSize` is set when the size asked for does not fit (a
// command-line mistake rather than a missing display).
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& why, bool& badSize);

} // namespace Engine::Platform
