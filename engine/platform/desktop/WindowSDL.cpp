// The desktop's window: SDL2 with an OpenGL 3.3 core context, its events
// turned into the engine's input by WindowInput.
#include "engine/platform/Window.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/WindowInput.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace Engine::Platform {

namespace {

class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) { TellScreenSize(); }
    ~SdlWindow() override {
        m_input.reset(); // its controllers close before SDL goes
        SDL_GL_DeleteContext(m_context);
        SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    bool PumpEvents() override {
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) TellScreenSize();
            if (m_input->Handle(e, Width(), Height()) == WindowInput::Outcome::QuitAsked) open = false;
        }
        return open;
    }
    int Width() const override { return Size().first; }
    int Height() const override { return Size().second; }
    void Present() override { SDL_GL_SwapWindow(m_window); }

private:
    std::pair<int, int> Size() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        return {w, h};
    }
    void TellScreenSize() const {
        const auto [w, h] = Size();
        Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    }

    SDL_Window* m_window;
    SDL_GLContext m_context;
    std::unique_ptr<WindowInput> m_input = std::make_unique<WindowInput>();
};

std::unique_ptr<Window> Fail(std::string& why, std::string text) {
    why = std::move(text);
    SDL_Quit();
    return nullptr;
}

} // namespace

std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& why, bool& badSize) {
    badSize = false;
    // Touch and mouse arrive separately; SDL's own mouse copies of touches would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With no X or Wayland display SDL would fall back to an invisible
    // offscreen window: a player would see nothing. Asking for a driver by
    // name (SDL_VIDEODRIVER=offscreen) is how a test opts into that.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail(why, SDL_GetError());
    // A missing controller library is no reason to stop the game.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Info(std::string("No game controllers: ") + SDL_GetError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy"))
        return Fail(why, "only SDL's " + driver + " video driver started");

    // A window larger than the screen would open partly out of sight, or not
    // at all ("no display" would be the wrong thing to say): a size asked
    // for must fit; the default shrinks to fit.
    int width = options.width;
    int height = options.height;
    SDL_Rect screen{};
    if (!driverChosen && !options.fullscreen && SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0 &&
        (width > screen.w || height > screen.h)) {
        if (options.sizeGiven) {
            badSize = true;
            return Fail(why, "does not fit the screen (" + std::to_string(screen.w) + "x" + std::to_string(screen.h) + ")");
        }
        const double fit = std::min(static_cast<double>(screen.w) / width, static_cast<double>(screen.h) / height);
        width = std::max(1, static_cast<int>(width * fit));
        height = std::max(1, static_cast<int>(height * fit));
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("nodreth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) return Fail(why, SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || epoxy_gl_version() < 33) {
        const std::string text = context ? "OpenGL 3.3 is not available" : SDL_GetError();
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return Fail(why, text);
    }
    // The loop paces itself to the target frame rate; vsync would fight it.
    SDL_GL_SetSwapInterval(0);
    return std::make_unique<SdlWindow>(window, context);
}

} // namespace Engine::Platform
