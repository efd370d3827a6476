// A bad scene file is refused with a message naming the file, the place in
// it and what is wrong, and the running scene stays as it was.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scenario/Validate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace SceneTests;

namespace {

// Loads broken scenes into a world that is already running one and checks the refusal from two
// sides: the loader's log and the validator's list of errors. For each row of kBadFiles the main
// test makes a new folder and world, loads Good, attempts Bad and steps until the operation ends,
// then checks that Good still ticks. Only after that is the same file given to ValidateFile. Two
// more tests cover a file with several errors and names that could lead out of the scenes folder.
// A row's message need only be part of the reported text.
struct BadFile {
    const char* what;
    const char* text;    // the scene file (nullptr: there is none)
    const char* message; // expected in the log line
};

// Lines and columns count from 1: on the second line of the malformed file, two spaces, {"name":
// "A" and the first comma take columns 1 to 15, so the stray second comma is at 16. The files may
// use short type names such as Everything, while the messages give the full
// SceneTests::Everything.
const BadFile kBadFiles[] = {
    {"no file", nullptr, "assets/scenes/Bad.json: there is no scene file"},
    {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "assets/scenes/Bad.json: line 2, column 16: malformed JSON"},
    {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Lanter"}]}]})",
     "objects[0].components[0].type: unknown type 'Lanter'"},
    {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_flaot": 1}}]}]})",
     "objects[0].components[0].fields.m_flaot: unknown field 'm_flaot' of SceneTests::Everything"},
    {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_int": "three"}}]}]})",
     "objects[0].components[0].fields.m_int: expected int, got a string"},
    {"whole number expected", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_int": 1.5}}]}]})",
     "fields.m_int: expected int, got a number"},
    {"unknown enumerator", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_mood": "Bored"}}]}]})",
     "unknown value 'Bored' (one of Calm, Uneasy, Terrified)"},
    {"dangling object path", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_object": "A/Ghost"}}]}]})",
     "fields.m_object: no object 'A/Ghost' in this scene"},
    {"component missing on the object", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_recorder": "A"}}]}]})",
     "fields.m_recorder: object 'A' has no component of type SceneTests::Recorder"},
    {"unknown method", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Everything", "fields": {"m_onPlain": [{"object": "A", "type": "Recorder", "method": "Pong"}]}}]}]})",
     "fields.m_onPlain[0].method: unknown method 'Pong' of SceneTests::Recorder"},
    {"wrong argument", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Everything", "fields": {"m_onPlain": [{"object": "A", "type": "Recorder", "method": "Count", "argument": "seven"}]}}]}]})",
     "fields.m_onPlain[0].argument: method 'Count' takes an int argument, got a string"},
    {"argument missing", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Everything", "fields": {"m_onPlain": [{"object": "A", "type": "Recorder", "method": "Say"}]}}]}]})",
     "fields.m_onPlain[0]: method 'Say' takes a string argument: give it with \"argument\""},
    {"argument to a method without one", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Everything", "fields": {"m_onPlain": [{"object": "A", "type": "Recorder", "method": "Ping", "argument": 1}]}}]}]})",
     "method 'Ping' takes no argument"},
    {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_note": "notes/Lost.json"}}]}]})",
     "fields.m_note: missing asset 'notes/Lost.json'"},
    {"path that leaves assets/", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_note": "../secrets.json"}}]}]})",
     "fields.m_note: path '../secrets.json' leaves assets/"},
    {"absolute asset path", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_note": "/etc/passwd"}}]}]})",
     "path '/etc/passwd' leaves assets/"},
    {"asset with its own error", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"m_note": "notes/Broken.json"}}]}]})",
     "asset 'notes/Broken.json' has errors: notes/Broken.json: fields.m_pages: expected int, got a string"},
    {"object without a name", R"({"objects": [{"tag": "Player"}]})", "objects[0].name: an object needs a \"name\""},
    {"unknown object key", R"({"objects": [{"name": "A", "activ": false}]})", "objects[0].activ: unknown key 'activ' of an object"},
    {"ambiguous short name", R"({"objects": [{"name": "A", "components": [{"type": "Twin"}]}]})", "ambiguous type 'Twin'"},
    {"not a component type", R"({"objects": [{"name": "A", "components": [{"type": "SceneTests::Note"}]}]})",
     "SceneTests::Note is not a concrete component type"},
};

} // namespace

namespace SceneTests::A { class Twin final : public Engine::Component {}; }
namespace SceneTests::B { class Twin final : public Engine::Component {}; }
#include "engine/core/Reflect.h"
// Both types have the short name Twin, which is what makes "Twin" ambiguous in the table's row;
// with only one of them registered the name would resolve and that row would fail.
NODRETH_COMPONENT(SceneTests::A::Twin) {}
NODRETH_COMPONENT(SceneTests::B::Twin) {}

TEST(SceneErrors, EachBadFileIsRefusedWithItsMessageAndTheRunningSceneStays) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        AssetFolder folder;
        folder.Write("scenes/Good.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Ticker"}]}]})");
        // Written for every row, though only "asset with its own error" refers to it. Its m_pages
        // holds text, so in that row the scene itself is sound and the error has to surface
        // through the asset it names.
        folder.Write("notes/Broken.json", R"({"type": "SceneTests::Note", "fields": {"m_pages": "two"}})");
        if (bad.text) folder.Write("scenes/Bad.json", bad.text);
        Engine::World world;
        auto& loader = world.Service<Engine::SceneLoader>();
        ASSERT_TRUE(loader.LoadNow("Good"));
        world.StepFrames(2, 0.02f);

        // Capturing begins once Good is loaded, so nothing logged for Good can satisfy the checks
        // below.
        Engine::LogCapture log;
        auto op = loader.LoadAsync("Bad");
        // Reading runs on a worker: give it real time, a frame at a time.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The clock bounds the wait, not a count of frames, because the worker's speed has no
        // relation to the steps; the 1 ms sleep gives it time to run. A load that hangs leaves the
        // loop after 10 seconds and fails at the next assertion.
        while (!op->IsDone() && std::chrono::steady_clock::now() < giveUp) {
            world.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(op->IsDone());
        EXPECT_FALSE(op->Succeeded());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, bad.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "cannot load scene 'Bad'"));

        // The running scene is untouched and still ticking.
        ASSERT_EQ(world.Scenes().size(), 2u);
        EXPECT_EQ(world.Scenes()[0]->Name(), "Good");
        auto t = world.Scenes()[0]->RootObjects()[0]->FindComponent<Ticker>();
        // One step must add exactly one tick, which shows that Good is not merely present but
        // still updated, once a frame.
        const int before = t->ticks;
        world.Step(0.02f);
        EXPECT_EQ(t->ticks, before + 1);

        // validate finds the same problem.
        if (bad.text) {
            std::string message = bad.message;
            const std::string file = "assets/scenes/Bad.json: ";
            if (message.rfind(file, 0) == 0) message = message.substr(file.size());
            bool found = false;
            for (const auto& e : Engine::ValidateFile((folder.Path() / "scenes/Bad.json").string()))
                found = found || e.Format().find(message) != std::string::npos;
            EXPECT_TRUE(found);
        }
    }
}

TEST(SceneErrors, ValidateReportsEveryErrorOfAFile) {
    AssetFolder folder;
    folder.Write("scenes/Many.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "Everything", "fields": {"m_int": true, "m_x": 1}}]},
        {"name": "B", "layer": 40}
    ]})");
    const auto errors = Engine::ValidateFile((folder.Path() / "scenes/Many.json").string());
    // The errors do not come in file order: B's layer is reported before the two field errors of
    // A, so field values are judged after the objects and component types. A change to the order
    // of the checks shifts these indices.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].Format().find("objects[0].components[0].type: unknown type 'Nope'"), std::string::npos);
    EXPECT_NE(errors[1].Format().find("objects[1].layer"), std::string::npos);
    EXPECT_NE(errors[2].Format().find("fields.m_int: expected int, got a bool"), std::string::npos);
    EXPECT_NE(errors[3].Format().find("unknown field 'm_x'"), std::string::npos);
}

TEST(SceneErrors, SceneNamesThatAreNotPlainFileNamesAreRefused) {
    AssetFolder folder;
    // A well-formed scene one level above scenes/, exactly where "../Secret" would lead. Since the
    // file exists, that load has to fail by refusing the name, not by finding nothing.
    folder.Write("Secret.json", R"({"objects": []})");
    Engine::World world;
    auto& loader = world.Service<Engine::SceneLoader>();
    for (const char* name : {"../Secret", "a/b", "", ".."}) {
        SCOPED_TRACE(name);
        Engine::LogCapture log;
        EXPECT_FALSE(loader.LoadNow(name));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a scene name"));
    }
}
