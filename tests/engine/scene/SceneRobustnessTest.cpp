// Hand-edited or generated scene and scenario files with hostile values:
// each is refused with a message naming the place, never read as something
// else and never taking the game down.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Log.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scenario/Validate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace SceneTests;

namespace {

// Feeds extreme, misshapen and self-referring files to the validator, the scene loader, the asset
// loader and the scenario reader, expecting an error that names the place. WithField builds the
// usual scene: object A with a Recorder at components[0] and an Everything at components[1], whose
// one field gets value spliced in as raw JSON, so text values must bring their own quotes. The
// tests write such texts into an AssetFolder; Reports looks for the expected message among the
// errors, and Joined turns them into one text. Scenes mostly go through both ValidateFile and
// LoadNow, the latter with a LogCapture open.
std::string WithField(const std::string& field, const std::string& value) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Everything", "fields": {")" + field +
           R"(": )" + value + "}}]}]}";
}

struct Hostile {
    const char* what;
    // Held by value because many texts are assembled at run time by WithField or a lambda; a plain
    // pointer into those temporaries would dangle.
    std::string text;
    const char* message;
};

// The message has to lie within a single formatted error; a match cannot span two of them.
bool Reports(const std::vector<Engine::LoadError>& errors, const std::string& message) {
    for (const auto& e : errors)
        if (e.Format().find(message) != std::string::npos) return true;
    return false;
}

// One error to a line; besides failure output, two tests search this text when the expected
// messages come from several errors or files.
std::string Joined(const std::vector<Engine::LoadError>& errors) {
    std::string all;
    for (const auto& e : errors) all += e.Format() + "\n";
    return all;
}

} // namespace

TEST(SceneRobustness, HostileValuesAreRefusedWithTheirPlace) {
    // The argument is 2^64 - 1, the largest unsigned 64-bit value. Cut down to a 32-bit int it
    // would turn into -1 unnoticed, so a refusal depends on checking the range before converting.
    const std::string wiredCount = R"([{"object": "A", "type": "Recorder", "method": "Count", "argument": 18446744073709551615}])";
    // The largest float is about 3.4e38, so 1e39 and 5e38 are fine as doubles but out of reach for
    // a float. A bad list element is named by its index, m_floats[2], while a vector is refused as
    // a whole. The later rows put a list, an object or a string where another kind of value
    // belongs.
    const Hostile cases[] = {
        {"float past the float range", WithField("m_float", "1e39"), "fields.m_float: number 1e+39 is out of range"},
        {"float far past it", WithField("m_float", "-1e300"), "fields.m_float: number -1e+300 is out of range"},
        {"vector with a huge part", WithField("m_vector3", "[0, 1e200, 0]"), "fields.m_vector3: expected a 3-vector"},
        {"list of floats with a huge one", WithField("m_floats", "[1, 2, 5e38]"), "fields.m_floats[2]: number 5e+38 is out of range"},
        {"huge position", R"({"objects": [{"name": "A", "transform": {"position": [1e40, 0, 0]}}]})",
         "objects[0].transform.position: expected a 3-vector"},
        {"int past 64 bits", WithField("m_int", "18446744073709551615"), "does not fit in 32 bits"},
        {"wired int argument past 64 bits", WithField("m_onPlain", wiredCount),
         "method 'Count' takes an int argument, got a whole number"},
        {"layer past 64 bits", R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})", "objects[0].layer"},
        {"a list where an object is expected", R"({"objects": [[{"name": "A"}]]})", "objects[0]: an object must be a JSON object"},
        {"fields as a list", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": [1]}]}]})",
         "objects[0].components[0].fields: expected an object of field values"},
        {"objects as an object", R"({"objects": {"name": "A"}})", "a scene file is an object whose \"objects\" is a list"},
        {"document as a list", R"([{"objects": []}])", "a scene file is an object whose \"objects\" is a list"},
        {"wired call as a string", WithField("m_onPlain", R"(["A.Ping"])"), "fields.m_onPlain[0]: a wired call must be an object"},
    };
    for (const Hostile& bad : cases) {
        SCOPED_TRACE(bad.what);
        AssetFolder folder;
        folder.Write("scenes/Bad.json", bad.text);
        const auto errors = Engine::ValidateFile((folder.Path() / "scenes/Bad.json").string());
        EXPECT_TRUE(Reports(errors, bad.message)) << Joined(errors);

        Engine::World world;
        Engine::LogCapture log;
        EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, bad.message));
    }
}

TEST(SceneRobustness, AnAbsurdlyDeepHierarchyIsRefusedNotOverflowed) {
    // A generator run wild: children nested far deeper than any level needs.
    constexpr int Depth = 100000;
    std::string text = R"({"objects": [)";
    // Each turn opens an object and its children list, two levels of JSON, so with the outer pair
    // the text is 200,002 levels deep. The second loop closes them all, which leaves the brackets
    // balanced and the depth as the problem.
    for (int i = 0; i < Depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < Depth; ++i) text += "]}";
    text += "]}";
    AssetFolder folder;
    folder.Write("scenes/Deep.json", text);
    const auto errors = Engine::ValidateFile((folder.Path() / "scenes/Deep.json").string());
    EXPECT_TRUE(Reports(errors, "nested deeper than")) << (errors.empty() ? "" : errors[0].Format());

    Engine::World world;
    Engine::LogCapture log;
    EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Deep"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "nested deeper than"));
}

TEST(SceneRobustness, EveryReaderRefusesNumbersPastTheRangeAndRunawayNesting) {
    // The same bytes in a scene, a data asset and a scenario: each reader
    // names the file and the place, and none throws or overflows the stack.
    const std::string deepColour = std::string(100000, '[') + "1" + std::string(100000, ']');
    struct Row {
        const char* what;
        const char* file; // under the assets folder
        std::string text;
        const char* message;
    };
    // WithField puts 109 characters before the value of m_float, hence column 110. In the deep
    // asset, 38 characters precede the first bracket and the outer object is level 1, so the 600th
    // bracket, at column 638, is the first at level 601. The 500-deep colour stays under that
    // limit and is refused later, as a wrong value, with the start of its text quoted.
    const Row rows[] = {
        {"scene with a number past the double range", "scenes/Bad.json", WithField("m_float", "1e309"),
         "scenes/Bad.json: line 1, column 110: the number 1e309 is beyond the range"},
        {"scene with a negative one", "scenes/Bad.json", WithField("m_int", "-1e309"), "the number -1e309 is beyond"},
        {"scene with 310 digits and no exponent", "scenes/Bad.json", WithField("m_float", std::string(310, '9')),
         "scenes/Bad.json: line 1, column 110: the number 9999"},
        {"scene with a colour nested 100,000 deep", "scenes/Bad.json", WithField("m_color", deepColour),
         "nested deeper than"},
        {"scene with a 6 KB key", "scenes/Bad.json", R"({"objects": [{"name": "A", ")" + std::string(6000, 'k') + R"(": 1}]})",
         "kkkkkkkk: unknown key 'kkkkkkkk"},
        {"scene with a wrong value 500 deep", "scenes/Bad.json",
         WithField("m_color", std::string(500, '[') + std::string(500, ']')), "got [[[[[[[["},
        {"asset with a number past the range", "notes/Bad.json", R"({"type": "SceneTests::Note", "fields": {"m_pages": 1e999}})",
         "notes/Bad.json: line 1, column 52: the number 1e999 is beyond"},
        {"asset nested 100,000 deep", "notes/Bad.json", R"({"type": "SceneTests::Note", "lines": )" + deepColour + "}",
         "notes/Bad.json: line 1, column 638: lists and objects nested deeper than 600 levels"},
        {"scenario with a number past the range", "run.json", R"({"scene": "S", "steps": [{"step": "stop", "at": 1e400}]})",
         "run.json: line 1, column 49: the number 1e400 is beyond"},
        {"scenario nested 100,000 deep", "run.json", R"({"scene": "S", "steps": )" + deepColour + "}", "nested deeper than"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Two rows write different text to notes/Bad.json; an asset remembered from one row must
        // not answer for the next.
        Engine::Assets::ClearCache();
        AssetFolder folder;
        folder.Write(row.file, row.text);
        const std::string path = (folder.Path() / row.file).string();
        const auto errors = Engine::ValidateFile(path);
        EXPECT_TRUE(Reports(errors, row.message)) << Joined(errors);
        // The 6000-character key and the 310-digit number would break this limit if repeated
        // whole. It covers the formatted line, path included.
        for (const auto& e : errors) EXPECT_LT(e.Format().size(), 500u) << "a capped message";

        const std::string file = row.file;
        Engine::LogCapture log;
        // The path selects which reader is tried after ValidateFile. A new row that is neither
        // under scenes/ nor named run.json lands in the asset branch.
        if (file.rfind("scenes/", 0) == 0) {
            Engine::World world;
            EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, row.message)) << "the same problem when loaded";
        } else if (file == "run.json") {
            Engine::Scenario::File scenario;
            Engine::ErrorList read;
            EXPECT_FALSE(Engine::Scenario::Read(path, scenario, read));
            EXPECT_TRUE(Reports(read.Errors(), row.message)) << Joined(read.Errors());
        } else {
            std::string error;
            // Load takes the path relative to the assets folder, not the full path used above, and
            // reports failure by a null result plus the text in error.
            EXPECT_EQ(Engine::Assets::Load(file, typeid(Note), error), nullptr);
            EXPECT_NE(error.find(row.message), std::string::npos) << error;
        }
    }
}

TEST(SceneRobustness, TypeRulesRefuseTheSceneBeforeItRuns) {
    // Builds T at objects[0] and R with its Ruled component at objects[1], valid unless fields or
    // withChild spoil it. fields goes in after "m_target": "T", with a comma only when there is
    // something to add. The unset-reference case relies on this: its second m_target, null, has to
    // replace the first.
    auto scene = [](const std::string& fields, bool withChild = true) {
        return R"({"objects": [{"name": "T"}, {"name": "R", "components": [{"type": "Ruled", "fields": {"m_target": "T")" +
               std::string(fields.empty() ? "" : ", ") + fields + "}}]" + (withChild ? R"(, "children": [{"name": "M"}])" : "") +
               "}]}";
    };
    const Hostile cases[] = {
        {"a number out of its range", scene(R"("m_speed": 1e38)"),
         "objects[1].components[0].fields.m_speed: must be from 0 to 50, is 1e+38"},
        {"a reference left unset", scene(R"("m_target": null)"), "objects[1].components[0].fields.m_target: must name an object"},
        {"a list too long", scene(R"("m_steps": [1, 2, 3, 4])"),
         "objects[1].components[0].fields.m_steps: must hold from 1 to 3 elements, holds 4"},
        {"a list element out of range", scene(R"("m_steps": [1, -2])"), "fields.m_steps[1]: must be from 0 to 50, is -2"},
        {"a missing child", scene("", false),
         "objects[1].components[0]: object 'R' needs a child object (the marker) for its Ruled, and has none"},
        {"a rule of the type's own", scene(R"("m_low": 2, "m_high": 1)"), "fields.m_low: must be below m_high"},
    };
    for (const Hostile& bad : cases) {
        SCOPED_TRACE(bad.what);
        AssetFolder folder;
        folder.Write("scenes/Bad.json", bad.text);
        const auto errors = Engine::ValidateFile((folder.Path() / "scenes/Bad.json").string());
        EXPECT_TRUE(Reports(errors, bad.message)) << Joined(errors);
        // Exactly one error means that breaking one rule sets off no other, and that the rest of
        // the built scene is sound.
        EXPECT_EQ(errors.size(), 1u) << Joined(errors);

        Engine::World world;
        Engine::LogCapture log;
        EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, bad.message));
        for (Engine::Scene* s : world.Scenes()) EXPECT_TRUE(s->RootObjects().empty()) << "nothing of it runs";
    }
    AssetFolder folder;
    // These values sit on the limits: a speed of 50, steps of 0 and 50 and a list of three must
    // all pass, so the bounds are inclusive.
    folder.Write("scenes/Good.json", scene(R"("m_speed": 50, "m_steps": [0, 50, 3])"));
    EXPECT_TRUE(Engine::ValidateFile((folder.Path() / "scenes/Good.json").string()).empty());
}

TEST(SceneRobustness, OneBrokenFileDoesNotHideTheOthersErrors) {
    AssetFolder folder;
    // The files fail at different stages: A while its JSON is read, B at an unknown field, C at a
    // value of the wrong type. If A's failure ended the run, the other two would be missing from
    // the joined text.
    folder.Write("scenes/A.json", WithField("m_float", "1e309"));
    folder.Write("scenes/B.json", WithField("m_nothing", "1"));
    folder.Write("notes/C.json", R"({"type": "SceneTests::Note", "fields": {"m_pages": "many"}})");
    std::string all;
    for (const std::string& file : Engine::DataFilesUnder(folder.Path().string()))
        all += Joined(Engine::ValidateFile(file));
    EXPECT_NE(all.find("A.json: line 1"), std::string::npos) << all;
    EXPECT_NE(all.find("B.json: objects[0].components[1].fields.m_nothing: unknown field"), std::string::npos) << all;
    EXPECT_NE(all.find("C.json: fields.m_pages"), std::string::npos) << all;
}

TEST(SceneRobustness, EveryProblemOfAFileIsReportedAtOnce) {
    AssetFolder folder;
    folder.Write("scenes/Bad.json", R"({"objects": [{"tag": 3, "layer": 99, "components": [{"type": "Everything", "fields": {"m_int": "x", "m_nope": 1}}]}]})");
    // Idle is a real state and 0.5 lies on the clip of length 1, so the four expected errors come
    // from speed -1, the event without a function, time 9 and the unknown state Run. Places here
    // are slash paths such as /states/0/speed, not the objects[0] form of scenes.
    folder.Write("animation/Bad.json", R"({"type": "Engine::AnimatorController", "states": [
        {"name": "Walk", "length": 1, "speed": -1, "events": [{"time": 0.5}, {"time": 9, "function": "Step"}]},
        {"name": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})");
    const struct {
        const char* file;
        std::vector<std::string> messages;
    } files[] = {
        {"scenes/Bad.json",
         {"objects[0].name: an object needs a \"name\"", "objects[0].tag: expected a string", "objects[0].layer: expected a whole number",
          "objects[0].components[0].fields.m_int: expected int", "objects[0].components[0].fields.m_nope: unknown field"}},
        {"animation/Bad.json",
         {"/states/0/speed: a state's speed is from 0 to 100", "/states/0/events/0: missing \"function\"",
          "/states/0/events/1/time: an event's time lies on the clip", "/transitions/0/to: unknown state \"Run\""}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const std::string all = Joined(Engine::ValidateFile((folder.Path() / f.file).string()));
        for (const std::string& m : f.messages) EXPECT_NE(all.find(m), std::string::npos) << m << "\n" << all;
    }
}

TEST(SceneRobustness, HostileScenarioStepsAreRefusedBeforeTheRun) {
    const Hostile cases[] = {
        {"tap with a text id", R"({"scene": "S", "steps": [{"step": "tap", "object": "A", "id": "first"}]})",
         "steps[0]: \"tap\" \"id\" must be a whole number"},
        {"pointer with a text id", R"({"scene": "S", "steps": [{"step": "pointerDown", "position": [1, 2], "id": "x"}]})",
         "\"id\" must be a whole number"},
        {"steps as an object", R"({"scene": "S", "steps": {"step": "stop"}})", "steps"},
        {"a step as a list", R"({"scene": "S", "steps": [["stop"]]})", "steps[0]: a step is an object"},
        {"negative time", R"({"scene": "S", "steps": [{"step": "stop", "at": -1}]})", "steps[0].at"},
    };
    for (const Hostile& bad : cases) {
        SCOPED_TRACE(bad.what);
        AssetFolder folder;
        folder.Write("run.json", bad.text);
        Engine::Scenario::File file;
        Engine::ErrorList errors;
        // No world exists in this test: a bad step has to be found while the file is read, not
        // when its turn comes.
        EXPECT_FALSE(Engine::Scenario::Read((folder.Path() / "run.json").string(), file, errors));
        EXPECT_TRUE(Reports(errors.Errors(), bad.message)) << Joined(errors.Errors());
    }
}

TEST(SceneRobustness, AssetLoopsAndLinksOutOfAssetsAreRefused) {
    AssetFolder outside; // a second folder: what the links lead to
    // A valid note, so a link to it has to be refused for where it leads, not for what it holds.
    outside.Write("Secret.json", R"({"type": "SceneTests::Note", "fields": {"m_text": "private"}})");
    AssetFolder folder;
    folder.Write("notes/A.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/B.json"}})");
    folder.Write("notes/B.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/A.json"}})");
    folder.Write("notes/Self.json", R"({"type": "SceneTests::Note", "fields": {"m_next": "notes/Self.json"}})");
    // Both link paths look as if they stay inside assets/; only following the link to its target
    // shows that it leaves. create_symlink takes the target first and the link's own path second.
    std::filesystem::create_symlink(outside.Path() / "Secret.json", folder.Path() / "notes/Linked.json");
    std::filesystem::create_symlink(outside.Path(), folder.Path() / "elsewhere");
    Engine::Assets::SetRoot(folder.Path().string()); // the second folder took the root over

    // A leads to B and B back to A, so following the references without noticing the repeat would
    // not end. In "notes/../../Secret.json" the first .. returns from notes to the assets folder
    // and the second goes above it.
    const Hostile cases[] = {
        {"two notes naming each other", WithField("m_note", R"("notes/A.json")"), "assets refer to each other in a loop"},
        {"a note naming itself", WithField("m_note", R"("notes/Self.json")"), "notes/Self.json -> notes/Self.json"},
        {"a file linked out of assets", WithField("m_note", R"("notes/Linked.json")"), "'notes/Linked.json' leaves assets/"},
        {"a folder linked out of assets", WithField("m_note", R"("elsewhere/Secret.json")"), "leaves assets/"},
        {"a path that climbs back in", WithField("m_note", R"("notes/../../Secret.json")"), "leaves assets/"},
    };
    for (const Hostile& bad : cases) {
        SCOPED_TRACE(bad.what);
        // The rows share one folder, and Bad.json is overwritten for the next. Clearing the cache
        // makes a row load its notes from disk instead of meeting results from an earlier row.
        Engine::Assets::ClearCache();
        folder.Write("scenes/Bad.json", bad.text);
        Engine::World world;
        Engine::LogCapture log;
        EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, bad.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

TEST(SceneRobustness, AWorldThatGoesAwayMidLoadTakesTheHalfBuiltSceneWithIt) {
    // The player quits while a level streams in: the reading worker, or
    // objects built so far, must not outlive the world they were made for.
    AssetFolder folder;
    std::string objects;
    // 400 roots with a child apiece make 800 objects, to keep the build busy. They share
    // notes/N.json, the asset whose release is checked at the end.
    for (int i = 0; i < 400; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                   R"(", "components": [{"type": "Ticker"}, {"type": "Everything", "fields": {"m_note": "notes/N.json"}}],
                       "children": [{"name": "C"}]})";
    folder.Write("scenes/Big.json", "{\"objects\": [" + objects + "]}");
    folder.Write("notes/N.json", R"({"type": "SceneTests::Note"})");
    folder.Write("scenes/Small.json", R"({"objects": [{"name": "Old", "components": [{"type": "Ticker"}]}]})");
    // With 0 the world ends before any step follows the request; 1 and 3 let the load get further,
    // so the end falls on different points of its progress.
    for (int framesBeforeQuit : {0, 1, 3}) {
        SCOPED_TRACE(framesBeforeQuit);
        auto world = std::make_unique<Engine::World>();
        auto& loader = world->Service<Engine::SceneLoader>();
        ASSERT_TRUE(loader.LoadNow("Small"));
        // A zero budget is meant to keep the building done per frame small, so that the world can
        // end with the scene half built.
        loader.SetBuildBudget(0.0f);
        auto op = loader.LoadAsync("Big");
        loader.UnloadUnusedAssets();
        for (int i = 0; i < framesBeforeQuit; ++i) world->Step(0.02f);
        // The loader reference is a service of this world, so it must not be used from here on.
        world.reset();
        // The operation handle outlives the world: it reads as not done, not as a success.
        EXPECT_FALSE(op->Succeeded());
        // An asset still held by a leftover object would survive this call and show up in the
        // count.
        Engine::Assets::UnloadUnused({});
        EXPECT_EQ(Engine::Assets::CachedCount(), 0u) << "nothing keeps the half-built scene's assets";
    }
}
