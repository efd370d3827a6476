// A small level for the monster and the scares, built from a scene file the
// way a designer writes one, with a recorder that hears every wired event.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Testing {

// Writes down the wired events it hears, with the game time of each.
class EventRecorder final : public Engine::Component {
public:
    struct Heard {
        std::string what;
        double time;
    };
    std::vector<Heard> heard;
    void Hear(std::string what) { heard.push_back({std::move(what), Engine::Time::TimeSinceStart()}); }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& h : heard) n += h.what == what;
        return n;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& h : heard) out.push_back(h.what);
        return out;
    }
    // Gives the time of the first hearing of `what`, or -1 when it was not heard, so check Count
    // before comparing times.
    double TimeOf(const std::string& what) const {
        for (const auto& h : heard)
            if (h.what == what) return h.time;
        return -1.0;
    }
};

// A wired call that makes the recorder hear `what`.
inline std::string Heard(const std::string& what) {
    // `what` is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
    // object name has to match the Recorder that TryLoad puts into the scene.
    return R"({"object": "Recorder", "type": "Testing::EventRecorder", "method": "Hear", "argument": ")" + what + "\"}";
}

class EncounterRig : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    // Builds `objects` (the JSON of root objects, a recorder added) as a scene in a fresh assets folder.
    void Load(const std::string& objects) {
        // A failed ASSERT leaves Load but not the test that called it, which goes on with
        // `recorder` as it was.
        ASSERT_TRUE(TryLoad(objects));
        // Looked up after each load, because a test may load several scenes into the same world
        // and each brings its own Recorder.
        recorder = &*world.FindByName("Recorder")->FindComponent<EventRecorder>();
    }
    bool TryLoad(const std::string& objects) {
        namespace fs = std::filesystem;
        // Neither copy_file nor ofstream makes missing folders, so these come first. Folders that
        // already exist are no error, which lets one test call TryLoad repeatedly.
        fs::create_directories(folder.File("scenes"));
        fs::create_directories(folder.File("animation"));
        fs::create_directories(folder.File("audio"));
        const std::string steps = std::string(NODRETH_SOURCE_DIR) + "/assets/audio/footsteps/";
        // A second load in the same test finds the clips already there; without overwrite_existing
        // the copy would throw.
        for (const char* clip : {"wood_left_1.wav", "wood_right_1.wav"}) fs::copy_file(steps + clip, folder.File(std::string("audio/") + clip), fs::copy_options::overwrite_existing);
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before LoadNow reads it.
        std::ofstream(folder.File("audio/left.json")) << R"({"type": "Systems::SoundSystem::ClipCollection", "fields": {"m_clipCollection": ["audio/wood_left_1.wav"]}})";
        std::ofstream(folder.File("audio/right.json")) << R"({"type": "Systems::SoundSystem::ClipCollection", "fields": {"m_clipCollection": ["audio/wood_right_1.wav"]}})";
        std::ofstream(folder.File("animation/creature.json")) << R"({
  "type": "Engine::AnimatorController",
  "parameters": [{"name": "walking", "type": "Bool"}, {"name": "run2", "type": "Bool"},
                 {"name": "attack", "type": "Trigger"}, {"name": "dance", "type": "Trigger"},
                 {"name": "idle", "type": "Trigger"}, {"name": "laught", "type": "Bool"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 2, "loop": true},
             {"name": "Walk", "length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 1.5]}}],
  "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking", "mode": "If"}]},
                  {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walking", "mode": "IfNot"}]}]
})";
        std::ofstream(folder.File("scenes/Encounter.json"))
            << R"({"objects": [{"name": "Recorder", "components": [{"type": "Testing::EventRecorder"}]}, )" << objects
            << "]}";
        Engine::Assets::SetRoot(folder.Path()); // back, and the cache forgotten, as the test's session ends
        world.SetDeterministic(deterministicNavigation);
        return world.Service<Engine::SceneLoader>().LoadNow("Encounter");
    }
    template <class T>
    T& Find(const char* object) {
        auto o = world.FindByName(object);
        EXPECT_TRUE(o) << object;
        auto c = o->template FindComponent<T>();
        EXPECT_TRUE(c) << object;
        return *c;
    }
    Engine::Transform& TransformOf(const char* object) { return world.FindByName(object)->GetTransform(); }
    void Call(Engine::Component& c, const char* method) {
        c.Type()->FindMethod(method)->invoke(c, Engine::Argument::None());
    }

    TempFolder folder;
    Engine::World world;
    // TryLoad reads this, so a test that wants the other mode must change it before calling Load.
    bool deterministicNavigation = true; // the mesh comes in on the first frame after the load
    EventRecorder* recorder = nullptr;
};

} // namespace Testing
