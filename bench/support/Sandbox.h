// A sandbox scene loaded headless in a session of its own, the way the
// frame benchmarks measure it: whatever it sets (headless, the in-memory
// preference store) is put back when it goes.
#pragma once

#include "engine/core/Session.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"

#include <string>

namespace BenchSupport {

using Phase = Engine::PointerSample::Phase;
constexpr float kFrame = 1.0f / 30.0f;

inline void Push(Phase phase, int id, float x, float y) {
    Engine::PointerSample s;
    s.phase = phase;
    s.id = id;
    s.position = {x, y};
    Engine::Input::PushPointer(s);
}

// Leaves the engine's own components running and turns the game's off: the
// difference between the two frames is the game code.
inline void DisableGameplay(Engine::World& world) {
    world.ForEachObject([](Engine::SceneObject& o) {
        for (const auto& c : o.Components())
            if (c->TypeName().rfind("Engine::", 0) != 0) c->SetEnabled(false);
    });
}

// The preference store is the process's in-memory one, as the session
// found it: a benchmark never touches the player's settings.
struct SceneSandbox {
    Engine::Session session; // first in, last out: restores what the sandbox set
    Engine::World world;

    SceneSandbox() { Engine::Platform::SetHeadless(true); }
    bool Load(const char* scene, bool gameLive) {
        if (!world.Service<Engine::SceneLoader>().LoadNow(scene)) return false;
        if (!gameLive) DisableGameplay(world);
        return true;
    }
};

} // namespace BenchSupport
