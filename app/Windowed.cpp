// Windowed runs: the platform's window, the frame called by the platform's
// main loop at the game's target frame rate, and --screenshot. The game's
// frame is one function the loop calls: in a browser the page calls it, and
// this function returns before the first frame.
#include "app/Options.h"
#include "app/ModelPreview.h"
#include "app/RenderDemo.h"
#include "app/QualityKeeper.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/gl/Screenshot.h"
#include "engine/input/Input.h"
#include "engine/platform/Clock.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiService.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace App {

namespace {

int NoDisplay(const std::string& why) {
    std::fprintf(stderr, "nodreth: no display available (%s); run with --headless to play without a window\n", why.c_str());
    return 1;
}

// What a windowed run keeps between frames; owned by the loop's functions,
// since a browser's loop outlives RunWindowed.
struct WindowedRun {
    std::unique_ptr<Engine::Platform::Window> window;
    std::unique_ptr<Engine::World> world;
    std::string pendingShot; // a screenshot, written once the next frame is drawn
    int exitCode = 0;

    // Scenario and screenshot runs draw at the device's stored quality (High
    // when none): their pictures must not depend on the machine.
    QualityKeeper quality{false};

    // One frame: events, the world, a screenshot if one is due, present.
    // False when the player closed the window, the game quit or a shot failed.
    bool Frame(Engine::World& w, float frameTime) {
        if (!window->PumpEvents()) return false;
        quality.BeforeFrame(w);
        const bool measuring = quality.Measuring();
        const double started = Engine::Platform::Now();
        w.Step(frameTime);
        if (measuring) {
            // What the frame cost includes the GPU's part of it.
            if (Engine::GLRenderer* renderer = w.FindService<Engine::GLRenderer>()) renderer->WaitForGpu();
            quality.AfterFrame(w, (Engine::Platform::Now() - started) * 1000.0);
        }
        // The UI layer takes the pointers every frame; a scene without
        // one must not pile them up for the whole session.
        if (!w.FindService<Engine::UiService>()) Engine::Input::TakePointers();
        bool running = true;
        if (!pendingShot.empty()) {
            std::string error;
            if (Engine::WriteScreenshot(pendingShot, window->Width(), window->Height(), error)) {
                Engine::Log::Info("screenshot written to " + pendingShot);
            } else {
                Engine::Log::Error(error);
                exitCode = 1;
                running = false;
            }
            pendingShot.clear();
        }
        window->Present();
        return running && !w.QuitRequested();
    }
};

// A scenario in the window: the same run and trace as headless, at the
// scenario's fixed frame time, with screenshots; the main loop paces its
// frames at the game's rate (a desktop tool: the browser plays the game itself).
int RunScenarioInWindow(WindowedRun& run, const Options& options) {
    Engine::Scenario::SetScreenshotTaker([&](const std::string& file, std::string&) {
        run.pendingShot = file;
        return true;
    });
    Engine::Scenario::PlayOptions play;
    play.driver = [&](Engine::World& world, float frameTime) { return run.Frame(world, frameTime); };
    play.prepare = [](Engine::World& world) { world.Service<Engine::GLRenderer>(); };
    play.paced = true;
    const int code = Engine::Scenario::RunFile(options.scenario, options.trace, std::move(play));
    Engine::Scenario::SetScreenshotTaker({});
    return run.exitCode != 0 ? run.exitCode : code;
}

// The first scene, the model preview or the demo room; false with the exit code set.
bool Start(WindowedRun& run, const Options& options) {
    Engine::World& world = *run.world;
    world.Service<Engine::GLRenderer>();
    const std::string first = options.scene.empty() ? kStartScene : options.scene;
    std::string error;
    if (!options.model.empty()) {
        if (!BuildModelPreview(world, options.model, options.clip, error)) {
            std::fprintf(stderr, "nodreth: %s\n", error.c_str());
            run.exitCode = 2;
        }
    } else if (first == kRenderDemoScene) {
        BuildRenderDemo(world);
    } else if (!world.Service<Engine::SceneLoader>().LoadNow(first)) {
        std::fprintf(stderr, "nodreth: cannot open scene '%s' (the log above says why)\n", first.c_str());
        run.exitCode = 1;
    }
    return run.exitCode == 0;
}

} // namespace

int RunWindowed(const Options& options) {
    auto run = std::make_shared<WindowedRun>();
    Engine::Platform::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.sizeGiven = options.sizeGiven;
    std::string why;
    bool badSize = false;
    run->window = Engine::Platform::OpenWindow(windowOptions, why, badSize);
    if (!run->window) {
        if (!badSize) return NoDisplay(why);
        std::fprintf(stderr, "nodreth: --size %dx%d %s; pick a size up to that, or --fullscreen\n", options.width,
                     options.height, why.c_str());
        return 2;
    }
    if (!options.scenario.empty()) return RunScenarioInWindow(*run, options);

    run->world = std::make_unique<Engine::World>();
    run->quality = QualityKeeper(options.screenshot.empty());
    if (!Start(*run, options)) return run->exitCode;

    // Game time follows the clock, one frame at most a tenth of a second.
    auto frameTime = std::make_shared<float>(1.0f / static_cast<float>(std::max(1, run->world->TargetFrameRate())));
    auto last = std::make_shared<double>(Engine::Platform::Now());
    const std::string screenshot = options.screenshot;
    const float shotAt = options.screenshotAt;
    Engine::Platform::MainLoop loop;
    loop.frame = [run, frameTime, last, screenshot, shotAt] {
        Engine::World& world = *run->world;
        const bool shotDue = !screenshot.empty() && world.GetClock().unscaledTime + *frameTime + 1e-6 >= shotAt;
        if (shotDue) run->pendingShot = screenshot;
        const bool running = run->Frame(world, *frameTime);
        const double now = Engine::Platform::Now();
        *frameTime = static_cast<float>(std::min(now - *last, 0.1));
        *last = now;
        // A screenshot run is a check of one picture: it ends there.
        return running && !shotDue;
    };
    loop.framesPerSecond = [run] { return run->world->TargetFrameRate(); };
    // The world goes before the window and its context.
    loop.finished = [run] { run->world.reset(); };
    Engine::Platform::RunMainLoop(loop);
    return run->exitCode;
}

} // namespace App
