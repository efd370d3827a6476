// The window the game draws in: a desktop window with an OpenGL 3.3 core
// context, or a browser's canvas with WebGL 2. Its events go straight into
// the engine's input (engine/input: pointers in pixels from the bottom left,
// the named axes, the gamepad, pause, focus and the screen size), so nothing
// above the platform sees the window system.
#pragma once

#include <memory>
#include <string>

namespace Engine::Platform {

struct WindowOptions {
    int width = 1280; // pixels
    int height = 720;
    bool fullscreen = false;
    bool sizeGiven = false; // a size asked for must fit the screen; the default shrinks to fit
};

class Window {
public:
    virtual ~Window() = default;
    // Hands every event since the last call to the engine's input. False
    // when the player asked to close the window.
    virtual bool PumpEvents() = 0;
    // The drawable size now, in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Shows what was drawn this frame.
    virtual void Present() = 0;
};

// Opens the window with its graphics context current, and tells the input
// the screen's size. Null with `why` when it cannot; `badSize` is set when
// the size asked for does not fit the screen (`why`: "does not fit the
// screen (800x600)"), a mistake of the command line rather than a missing
// display.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& why, bool& badSize);

} // namespace Engine::Platform
