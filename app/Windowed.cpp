// Windowed runs: an SDL2 window with an OpenGL 3.3 core context, the frame
// loop at the game's target frame rate, mouse / touch / keyboard into the
// engine's input, and --screenshot.
#include "app/Options.h"
#include "app/ModelPreview.h"
#include "app/RenderDemo.h"
#include "app/QualityKeeper.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/gl/GLRenderer.h"
#include "engine/gl/Screenshot.h"
#include "engine/platform/WindowInput.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiService.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace App {

namespace {


int NoDisplay(const std::string& why) {
    std::fprintf(stderr, "nodreth: no display available (%s); run with --headless to play without a window\n", why.c_str());
    return 1;
}

} // namespace

int RunWindowed(const Options& options) {
    // Touch and mouse arrive separately; SDL's own mouse copies of touches would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With no X or Wayland display SDL would fall back to an invisible
    // offscreen window: a player would see nothing. Asking for a driver by
    // name (SDL_VIDEODRIVER=offscreen) is how a test opts into that.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoDisplay(SDL_GetError());
    // Controllers are a bonus: without them the game plays by touch and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Engine::Log::Info(std::string("No game controllers: ") + SDL_GetError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        return NoDisplay("only SDL's " + driver + " video driver started");
    }

    // A window larger than the screen would open partly out of sight, or not
    // at all ("no display" would be the wrong thing to say): a size asked
    // for must fit; the default shrinks to fit.
    int width = options.width;
    int height = options.height;
    SDL_Rect screen{};
    if (!driverChosen && !options.fullscreen && SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0 &&
        (width > screen.w || height > screen.h)) {
        if (options.sizeGiven) {
            std::fprintf(stderr, "nodreth: --size %dx%d does not fit the screen (%dx%d); pick a size up to that, or --fullscreen\n",
                         width, height, screen.w, screen.h);
            SDL_Quit();
            return 2;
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
    if (!window) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        return NoDisplay(why);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || epoxy_gl_version() < 33) {
        const std::string why = context ? "OpenGL 3.3 is not available" : SDL_GetError();
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return NoDisplay(why);
    }
    // The loop paces itself to the target frame rate; vsync would fight it.
    SDL_GL_SetSwapInterval(0);

    int exitCode = 0;
    auto screenSize = [&] {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        Engine::Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        return std::pair{w, h};
    };
    screenSize();

    Engine::WindowInput input;
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    std::string pendingShot; // a scenario's screenshot, written once the next frame is drawn
    // One frame: events, the world, a screenshot if one is due, present, and
    // sleep until the frame rate's next deadline (a slow frame just runs late).
    // False when the player closed the window or the game quit.
    Engine::FramePacer pacer;
    // Scenario and screenshot runs draw at the device's stored quality (High
    // when none): their pictures must not depend on the machine.
    QualityKeeper quality(options.scenario.empty() && options.screenshot.empty());
    auto frame = [&](Engine::World& world, float frameTime) {
        auto [width, height] = std::pair{0, 0};
        SDL_GL_GetDrawableSize(window, &width, &height);
        SDL_Event e;
        bool running = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) std::tie(width, height) = screenSize();
            if (input.Handle(e, width, height) == Engine::WindowInput::Outcome::QuitAsked) running = false;
        }
        if (!running) return false;
        quality.BeforeFrame(world);
        const bool measuring = quality.Measuring();
        const Uint64 stepStart = SDL_GetPerformanceCounter();
        world.Step(frameTime);
        if (measuring) {
            glFinish();
            quality.AfterFrame(world, static_cast<double>(SDL_GetPerformanceCounter() - stepStart) / ticksPerSecond * 1000.0);
        }
        // The UI layer takes the pointers every frame; a scene without
        // one must not pile them up for the whole session.
        if (!world.FindService<Engine::UiService>()) Engine::Input::TakePointers();
        if (!pendingShot.empty()) {
            std::string error;
            if (Engine::WriteScreenshot(pendingShot, width, height, error)) {
                Engine::Log::Info("screenshot written to " + pendingShot);
            } else {
                Engine::Log::Error(error);
                exitCode = 1;
                running = false;
            }
            pendingShot.clear();
        }
        SDL_GL_SwapWindow(window);
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
        const double sleep = pacer.SleepBeforeNextFrame(now, world.TargetFrameRate());
        if (sleep > 0.0) SDL_Delay(static_cast<Uint32>(sleep * 1000.0));
        return running && !world.QuitRequested();
    };

    if (!options.scenario.empty()) {
        // A scenario in the window: the same steps and trace as headless, at
        // the scenario's fixed frame time, with screenshots.
        Engine::Scenario::SetScreenshotTaker([&](const std::string& file, std::string&) {
            pendingShot = file;
            return true;
        });
        const int code = Engine::Scenario::RunFile(options.scenario, options.trace, frame,
                                                   [](Engine::World& world) { world.Service<Engine::GLRenderer>(); });
        Engine::Scenario::SetScreenshotTaker({});
        if (exitCode == 0) exitCode = code;
    } else {
        Engine::World world;
        world.Service<Engine::GLRenderer>();

        const std::string first = options.scene.empty() ? kStartScene : options.scene;
        std::string error;
        if (!options.model.empty()) {
            if (!BuildModelPreview(world, options.model, options.clip, error)) {
                std::fprintf(stderr, "nodreth: %s\n", error.c_str());
                exitCode = 2;
            }
        } else if (first == kRenderDemoScene) {
            BuildRenderDemo(world);
        } else if (!world.Service<Engine::SceneLoader>().LoadNow(first)) {
            std::fprintf(stderr, "nodreth: cannot open scene '%s' (the log above says why)\n", first.c_str());
            exitCode = 1;
        }

        Uint64 last = SDL_GetPerformanceCounter();
        float frameTime = 1.0f / static_cast<float>(std::max(1, world.TargetFrameRate()));
        bool running = exitCode == 0;
        while (running) {
            const bool shotDue = !options.screenshot.empty() && world.GetClock().unscaledTime + frameTime + 1e-6 >= options.screenshotAt;
            if (shotDue) pendingShot = options.screenshot;
            running = frame(world, frameTime);
            // A screenshot run is a check of one picture: it ends there.
            if (shotDue) running = false;
            const Uint64 now = SDL_GetPerformanceCounter();
            frameTime = static_cast<float>(std::min(static_cast<double>(now - last) / ticksPerSecond, 0.1));
            last = now;
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return exitCode;
}

} // namespace App
