// A scene file read and built as the game loads one: by name, from the
// assets folder, next to the real materials, models and sounds it may name,
// and then run for a few frames so that its components wake up on it.
#include "fuzz/FuzzSupport.h"

#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzz::Quiet quiet;
    static Fuzz::Sandbox sandbox(true);
    sandbox.Put("scenes/Fuzz.json", data, size);
    {
        Engine::World world;
        auto& loader = world.Service<Engine::SceneLoader>();
        loader.SetDeterministic(true);
        if (loader.LoadNow("Fuzz"))
            for (int frame = 0; frame < 3; ++frame) world.Step(1.0f / 30.0f);
    }
    // Assets the scene pulled in stay cached between runs, as between the
    // game's scene loads; the ones nothing holds go, as UnloadUnusedAssets does.
    Engine::Assets::UnloadUnused();
    return 0;
}
