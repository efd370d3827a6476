// The game in a browser page: a WebGL 2 canvas, the page's animation frame
// driving the frame at the game's target rate, touches (several at once),
// mouse and keys into the engine's input, and the preference store in
// IndexedDB (the page mounts and loads it before main runs).
//
// The page's address chooses the run: `?scenario=NAME` plays
// /scenarios/NAME.json with the headless runner's code, under the page's
// main loop, and hands the trace and the result to the page; `?scene=NAME` starts in another scene;
// `?remote=URL` names the remote settings' address, for tests only: a link
// anyone can send must not choose where a player's settings come from, so it
// is taken only for a server on the player's own machine (loopback);
// `?frameTimes=1` with a scenario hands the page how long its frames took;
// `?trace=1` hands the game's trace lines to the page as they happen (what
// the browser tests read).
#include "app/Options.h"

#include "engine/audio/AudioMixer.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Fetch.h"
#include "engine/platform/Worker.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Fingers.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/gl/GLRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scenario/FrameTimes.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/UiService.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr const char* kCanvas = "#canvas";

// clang-format off
// The page's query; under node (the benchmarks) Module.query stands for it.
EM_JS(char*, nodreth_query, (const char* name), {
    const key = UTF8ToString(name);
    let value = null;
    if (Module.query) value = Module.query[key] === undefined ? null : String(Module.query[key]);
    else if (globalThis.location) value = new URLSearchParams(location.search).get(key);
    return stringToNewUTF8(value === null ? "" : value);
});

EM_JS(void, nodreth_scenario_done, (int code, const char* trace), {
    if (Module.onScenarioDone) Module.onScenarioDone(code, UTF8ToString(trace));
});

EM_JS(void, nodreth_frame_times, (const char* summary), {
    if (Module.onFrameTimes) Module.onFrameTimes(JSON.parse(UTF8ToString(summary)));
});

EM_JS(void, nodreth_trace_line, (const char* line), {
    if (Module.onTrace) Module.onTrace(UTF8ToString(line));
});

EM_JS(void, nodreth_quit_to_title, (), {
    if (Module.onQuitToTitle) Module.onQuitToTitle();
});

EM_JS(void, nodreth_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

std::string Query(const char* name) {
    char* raw = nodreth_query(name);
    std::string value(raw);
    std::free(raw);
    return value;
}

// Whether `url` is an http(s) address on this machine: "http://127.0.0.1:8080/x".
bool IsLoopbackUrl(const std::string& url) {
    std::string scheme;
    const std::string site = Engine::Platform::SiteOf(url, &scheme);
    if (site.empty() || !Engine::Platform::IsFetchable(url)) return false;
    std::string host = site.substr(scheme.size() + 3); // after "://"
    if (host.rfind("[::1]", 0) == 0) return true;
    host = host.substr(0, host.find(':'));
    return host == "127.0.0.1" || host == "localhost";
}

struct Game {
    std::unique_ptr<Engine::World> world;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double last = 0.0;     // seconds, the page's clock
    double previous = 0.0; // when the last game frame began
    bool hidden = false;
    bool quit = false;
    bool firstFrameReported = false;
    bool traceLines = false; // `?trace=1`: every world's trace goes to the page
    std::string firstScene = App::kStartScene;
    Engine::Input::Fingers fingers; // the page's touch identifiers
    Engine::Input::MoveKeys keys;
    int width = 0, height = 0;
    // Drawing-buffer pixels per CSS pixel: the screen's ratio (at most 2),
    // lowered while the device cannot keep the target rate. `?scale=R` fixes it.
    double pixelRatio = 0.0;
    bool pixelRatioFixed = false;
    bool unpaced = false; // `?unpaced=1`: no pacing, for measuring the drawn frame
    int measuredFrames = 0;
    double measuredSeconds = 0.0;
};
Game g_game;

// The drawing buffer follows the canvas' size on the page and the screen's
// pixel ratio, capped so that a phone's 3x screen is not drawn at full
// resolution by a device that cannot keep up.
void FollowCanvasSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    if (g_game.pixelRatio <= 0.0) g_game.pixelRatio = std::min(emscripten_get_device_pixel_ratio(), 2.0);
    double ratio = g_game.pixelRatio;
    constexpr double kMaxPixels = 1920.0 * 1080.0;
    if (cssW * cssH * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / (cssW * cssH));
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != g_game.width || h != g_game.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        g_game.width = w;
        g_game.height = h;
    }
    Engine::Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

// Page coordinates (CSS pixels from the top left of the canvas) to the
// engine's (drawing-buffer pixels from the bottom left).
Engine::Vector2 ToScreen(double x, double y) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double sx = cssW > 0 ? g_game.width / cssW : 1.0;
    const double sy = cssH > 0 ? g_game.height / cssH : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>(g_game.height - y * sy)};
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    using Phase = Engine::PointerSample::Phase;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Engine::Vector2 at = ToScreen(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            Engine::Input::PushPointer({Phase::Down, g_game.fingers.Press(t.identifier), at});
            continue;
        }
        const int id = g_game.fingers.Find(t.identifier);
        if (id == 0) continue;
        const bool lifted = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        Engine::Input::PushPointer({lifted ? Phase::Up : Phase::Move, id, at});
        if (lifted) g_game.fingers.Lift(t.identifier);
    }
    return EM_TRUE; // the page never scrolls, zooms or selects under a finger
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    using Phase = Engine::PointerSample::Phase;
    const Engine::Vector2 at = ToScreen(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!(e->buttons & 1)) return EM_FALSE;
        Engine::Input::PushPointer({Phase::Move, 0, at});
        return EM_TRUE;
    }
    if (e->button != 0) return EM_FALSE;
    Engine::Input::PushPointer({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Phase::Down : Phase::Up, 0, at});
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const std::string code = e->code;
    // Escape pauses, as on the desktop (a page cannot quit itself).
    if (code == "Escape") {
        if (pressed && !e->repeat) Engine::Input::Press(Engine::Input::Command::Pause);
        return EM_TRUE;
    }
    Engine::Input::MoveKeys& keys = g_game.keys;
    if (code == "KeyA" || code == "ArrowLeft") keys.left = pressed;
    else if (code == "KeyD" || code == "ArrowRight") keys.right = pressed;
    else if (code == "KeyW" || code == "ArrowUp") keys.up = pressed;
    else if (code == "KeyS" || code == "ArrowDown") keys.down = pressed;
    else return EM_FALSE;
    keys.Apply();
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // Another tab or app in front: the game pauses under its pause panel, as
    // a desktop window that loses focus does; the page suspends the sound.
    g_game.hidden = e->hidden;
    Engine::Input::SetFocused(!e->hidden);
    return EM_FALSE;
}

void InstallInput() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

bool StartWorld() {
    g_game.world = std::make_unique<Engine::World>();
    if (g_game.traceLines)
        Engine::Trace::SetSink(*g_game.world, [](const nlohmann::json& line) { nodreth_trace_line(line.dump().c_str()); });
    g_game.world->Service<Engine::GLRenderer>();
    g_game.fingers.Clear();
    g_game.quit = false;
    if (!g_game.world->Service<Engine::SceneLoader>().LoadNow(g_game.firstScene)) {
        Engine::Log::Error("cannot open scene '" + g_game.firstScene + "'");
        return false;
    }
    g_game.previous = emscripten_get_now() / 1000.0;
    return true;
}

// A device that draws too slowly for the target rate gets fewer pixels: after
// fifteen frames late on average, the ratio drops by what the lateness says
// (pixels go with its square; at most by half at once, never under half a
// CSS pixel, never back up: a ratio that flips would flicker).
void AdaptPixelRatio(double interval, double period) {
    if (g_game.pixelRatioFixed) return;
    g_game.measuredSeconds += interval;
    if (++g_game.measuredFrames < 15) return;
    const double average = g_game.measuredSeconds / g_game.measuredFrames;
    g_game.measuredFrames = 0;
    g_game.measuredSeconds = 0.0;
    if (average <= period * 1.3 || g_game.pixelRatio <= 0.5) return;
    const double factor = std::clamp(std::sqrt(period / average), 0.5, 0.85);
    g_game.pixelRatio = std::max(0.5, g_game.pixelRatio * factor);
    Engine::Log::Info("drawing at " + std::to_string(g_game.pixelRatio) + " pixels per page pixel to keep up");
}

// One call of the page's animation frame. The display may run at 60 or
// 120 Hz: a game frame runs only once its time under the target rate is due.
void Frame() {
    if (g_game.quit || !g_game.world) return;
    Engine::World& world = *g_game.world;
    const double now = emscripten_get_now() / 1000.0;
    const double period = 1.0 / std::max(1, world.TargetFrameRate());
    // A little early is on time: animation frames jitter by a millisecond or
    // two. (A benchmark run draws every animation frame it gets.)
    if (!g_game.unpaced && now - g_game.previous < period - 0.004) return;
    const double interval = now - g_game.previous;
    const float frameTime = static_cast<float>(std::min(interval, 0.1));
    g_game.previous = now;
    if (g_game.hidden) return; // a hidden page's game and sound stand still
    // A frame that loaded a scene is long for its own reasons: it does not count.
    if (interval < 0.75) AdaptPixelRatio(interval, period);
    FollowCanvasSize();
    world.Step(frameTime);
    // Background work (scene reads, navigation builds) runs in what is left
    // of the frame's time: a page has no threads.
    const double spent = emscripten_get_now() / 1000.0 - now;
    Engine::Platform::GetWorkers().RunBetweenFrames(std::max(0.002, period * 0.8 - spent));
    EM_ASM({ Module.nodrethFrames = $0; }, static_cast<int>(world.GetClock().frameCount));
    if (!world.FindService<Engine::UiService>()) Engine::Input::TakePointers();
    if (!g_game.firstFrameReported) {
        g_game.firstFrameReported = true;
        nodreth_first_frame();
    }
    if (world.QuitRequested()) {
        // A page cannot close itself: the game ends and the title page shows.
        g_game.quit = true;
        g_game.world.reset();
        nodreth_quit_to_title();
    }
}

int RunScenario(const std::string& name) {
    // A name, never a path: the address cannot reach other files.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!plain) {
        nodreth_scenario_done(2, "");
        return 2;
    }
    Engine::Audio::SetHeadless(true);
    // A scenario is a test of the game, not the player's game: it keeps its
    // data in memory, away from the player's (and from an earlier run's).
    Engine::SetDataFolder("/tmp/scenario-data");
    Engine::Prefs::SetFolder(Engine::DataFolder());
    // The page's animation frames drive it, as the desktop's loop drives a
    // headless run: the same run, frame for frame, and the same trace.
    const std::string trace = "/tmp/trace.jsonl";
    // `?frameTimes=1` (the benchmarks): how long the frames took, before the result.
    std::shared_ptr<Engine::Scenario::FrameTimes> times;
    Engine::Scenario::PlayOptions options;
    if (Query("frameTimes") == "1") {
        times = std::make_shared<Engine::Scenario::FrameTimes>();
        options.driver = times->Driver();
    }
    Engine::Scenario::PlayFile("/scenarios/" + name + ".json", trace, std::move(options), [trace, times](int code) {
        if (times) nodreth_frame_times(times->Summary().dump().c_str());
        std::ifstream in(trace);
        std::stringstream text;
        text << in.rdbuf();
        nodreth_scenario_done(code, text.str().c_str());
    });
    return 0;
}

// The object at `path` ("Player", "Menu/Buttons/Play") in the running game,
// found as the scenarios find theirs; none between games.
Engine::Ref<Engine::SceneObject> ObjectForTests(const char* path) {
    if (!g_game.world) return {};
    std::string error;
    return Engine::Scenario::Context(*g_game.world).FindObject(path, error);
}

} // namespace

// Called by the title page's tap after "Quit": a fresh game from the start.
extern "C" EMSCRIPTEN_KEEPALIVE void nodreth_restart() {
    if (g_game.world) return;
    g_game.firstFrameReported = false;
    StartWorld();
}

// Where the object at `path` (a UI object, "Menu/Buttons/Play") is on the
// page, in CSS pixels from the canvas' top left: "x y", or "" when it is not
// on screen. The browser tests tap there with real touches.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nodreth_where(const char* path) {
    static std::string answer;
    answer.clear();
    const Engine::Ref<Engine::SceneObject> object = ObjectForTests(path);
    if (!object) return answer.c_str();
    const std::optional<Engine::Vector2> point = Engine::Input::ScreenPointOf(*object);
    if (!point) return answer.c_str();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double x = point->x * cssW / std::max(1, g_game.width);
    const double y = (g_game.height - point->y) * cssH / std::max(1, g_game.height);
    answer = std::to_string(x) + " " + std::to_string(y);
    return answer.c_str();
}

// Where the object at `path` stands and looks: "x y z fx fy fz" (world
// metres and its forward), or "" when there is none. The touch-route test
// steers by it as a player steers by the picture.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nodreth_pose(const char* path) {
    static std::string answer;
    answer.clear();
    const Engine::Ref<Engine::SceneObject> object = ObjectForTests(path);
    if (!object) return answer.c_str();
    const Engine::Vector3 p = object->GetTransform().Position();
    const Engine::Vector3 f = object->GetTransform().Forward();
    for (float v : {p.x, p.y, p.z, f.x, f.y, f.z}) answer += std::to_string(v) + " ";
    return answer.c_str();
}

int main() {
    Engine::Assets::SetRoot("/assets");
    Engine::SetDataFolder("/data");
    Engine::Prefs::SetFolder(Engine::DataFolder());
    const std::string remote = Query("remote");
    if (!remote.empty()) {
        if (IsLoopbackUrl(remote)) Engine::RemoteSettings::SetCommandLineUrl(remote);
        else Engine::Log::Warning("the page's remote-settings address is ignored: only a server on this machine may stand in");
    }

    const std::string scenario = Query("scenario");
    if (!scenario.empty()) return RunScenario(scenario);

    Engine::Audio::SetHeadless(false);
    g_game.traceLines = Query("trace") == "1";
    if (const std::string scale = Query("scale"); !scale.empty()) {
        const double r = std::atof(scale.c_str());
        if (r >= 0.25 && r <= 4.0) {
            g_game.pixelRatio = r;
            g_game.pixelRatioFixed = true;
        }
    }
    g_game.unpaced = Query("unpaced") == "1";
    if (g_game.unpaced) g_game.pixelRatioFixed = true;
    const std::string scene = Query("scene");
    if (!scene.empty()) g_game.firstScene = scene;

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.alpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    g_game.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (g_game.context <= 0) {
        std::fprintf(stderr, "nodreth: this browser has no WebGL 2\n");
        return 1;
    }
    emscripten_webgl_make_context_current(g_game.context);
    FollowCanvasSize();
    InstallInput();
    if (!StartWorld()) return 1;
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
