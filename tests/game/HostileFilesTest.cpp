// Files a designer's slip or a fuzzer could write, each refused by both
// `validate` and the loader with the file, the place and the problem, and
// none of them able to crash or hang the game.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/FileRead.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Assets.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scenario/Validate.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/scene/SceneTestTypes.h"
#include "tests/support/GltfFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace {

// The touch joystick as levels hold it; each row changes one piece.
constexpr const char* kHud = R"({"objects": [{ "name": "Hud",
  "components": [{"type": "Engine::Canvas"}, {"type": "Engine::RectTransform"} EXTRA],
  "children": [{ "name": "JoystickArea",
    "components": [
      {"type": "Engine::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}},
      {"type": "Engine::Image"},
      {"type": "CreateJoystick", "fields": {"Joystick": "Hud/JoystickArea/Joystick",
                                            "m_virtualJoystick": "Hud/JoystickArea/Joystick/Background"}}],
    "children": [{ "name": "Joystick", "components": [{"type": "Engine::RectTransform", "fields": {"sizeDelta": [0, 0]}}],
      "children": [BACKGROUND] }] }] }]})";
constexpr const char* kBackground = R"({ "name": "Background",
  "components": [
    {"type": "Engine::RectTransform", "fields": {"sizeDelta": [200, 200]}},
    {"type": "Engine::Image", "fields": {"raycastTarget": false, "color": [1, 1, 1]}},
    {"type": "VirtualJoystick", "fields": {"radiusFactor": 2}}],
  "children": [KNOB] })";
// Becomes the background's first child, which the joystick takes as its knob. The row without a
// picture cuts the closing Image entry together with its brackets, a piece of text found in no
// other part of the HUD.
constexpr const char* kKnob = R"({ "name": "Knob", "components": [
    {"type": "Engine::RectTransform", "fields": {"sizeDelta": [60, 60]}}, {"type": "Engine::Image"}]})";

// Changes the first match only, and gives the text back as it was when there is none. A pattern
// that no longer matches therefore raises nothing here; it shows up later as a row whose file has
// no fault to report.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // Relies on the copy taken by value, so the constants the text came from are never touched.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The HUD with `from` replaced by `to` (in the HUD, background or knob),
// and `extra` components on the HUD's root.
std::string Hud(const std::string& from = "", const std::string& to = "", const std::string& extra = "") {
    // Works on the HUD, background and knob separately, before they are joined, so a whole piece
    // can be given as `from` and dropped. The empty check matters because find("") matches at 0
    // and would put `to` in front of each piece.
    auto piece = [&](const char* text) { return from.empty() ? std::string(text) : Replaced(text, from, to); };
    // Fills the marks from the outside in: the background brings the KNOB mark, so it goes first.
    // When the background was replaced by nothing there is no KNOB left and that step changes
    // nothing, leaving an empty children list. The mark " EXTRA" includes its space, and `extra`
    // has to begin with a comma because it follows the Canvas and the RectTransform in their list;
    // its first component is thus components[2].
    return Replaced(Replaced(Replaced(piece(kHud), "BACKGROUND", piece(kBackground)), "KNOB", piece(kKnob)), " EXTRA", extra);
}

// One formatted error to a line, in the order given. No errors give an empty string, which the
// check of the unchanged HUD at the end of the first test compares against.
std::string Joined(const std::vector<Engine::LoadError>& errors) {
    std::string all;
    for (const auto& e : errors) all += e.Format() + "\n";
    return all;
}

// One bad file and the words that must appear when it is refused, both from validation and from
// loading.
struct Row {
    const char* what;
    // Also picks the loader: run.json is read as a scenario, scenes/Bad.json is loaded as a scene,
    // and any other path goes through Assets::Load.
    const char* file; // under assets/
    // Owns its characters, since many rows build their text on the spot. The binary models hold
    // zero bytes, where a plain C string would end.
    std::string text;
    // A part of the report, not the whole of it. The same words are looked for in what validation
    // says and in what the loader says, so they must be worded alike in both.
    const char* message;
};

// The test figure with its body's indices running past its four vertices.
std::string FigureWithAStrayIndex() {
    Testing::GltfFixture g = Testing::GltfFixture::Figure();
    // The figure's vertices are numbered 0 to 3, so 0 and 1 are good and 9 is past the end. 5123
    // is glTF's code for unsigned 16-bit integers. The row expects this list as /accessors/11, a
    // number that depends on the accessors the figure already has.
    g.doc["meshes"][0]["primitives"][0]["indices"] = g.Accessor({0, 1, 9}, "SCALAR", 5123);
    const auto bytes = g.Glb();
    // Built from a range, so the length comes from the bytes and a zero byte does not cut the
    // model short.
    return std::string(bytes.begin(), bytes.end());
}

// A binary model whose one buffer claims no bytes beside a 4-byte data chunk.
std::string NoBytesModel() {
    // Read from the source tree, so the test does not depend on the folder it is started in. A
    // file that cannot be opened reads as an empty string, with no failure raised here.
    std::ifstream in(NODRETH_SOURCE_DIR "/tests/fuzz_found/model_buffer_of_no_bytes.glb", std::ios::binary);
    // This iterator takes raw bytes; reading with >> would skip those that look like white space
    // and spoil the model.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three parts: the rows, each put to validation and then to its loader; two bad models reached
// through a scene that names them; and last the HUD with nothing changed, which shows that the
// rows fail for their own change and not for a fault in the template.
TEST(HostileFiles, EachIsRefusedByValidateAndByTheLoader) {
    // Far past the 600 levels allowed, and the expected columns point at the bracket that opens
    // level 601. In the HUD the colour's list starts at column 75 inside 12 open levels, so its
    // 589th bracket is the one, at column 663. In the glTF row one level is open and the list
    // starts at column 41, so it is the 600th, at column 640.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Kept by name because it is used twice, in a row of its own and again for the scene that
    // names the model.
    const std::string strayIndex = FigureWithAStrayIndex();
    // The line and column numbers in the messages count through the joined raw strings above, so
    // changing the line breaks or spacing of those constants moves them. Object paths such as
    // objects[0].components[2] depend in the same way on the order of components.
    const Row rows[] = {
        {"a number past the double range", "scenes/Bad.json", Hud(R"("radiusFactor": 2)", R"("radiusFactor": 1e309)"),
         "scenes/Bad.json: line 14, column 60: the number 1e309 is beyond the range of a number"},
        {"a colour nested 100,000 deep", "scenes/Bad.json", Hud("[1, 1, 1]", deep),
         "scenes/Bad.json: line 13, column 663: lists and objects nested deeper than 600 levels"},
        {"a joystick background with no knob", "scenes/Bad.json", Hud(kKnob, ""),
         "scenes/Bad.json: objects[0].children[0].children[0].children[0].components[2]: "
         "object 'Hud/JoystickArea/Joystick/Background' needs a child object (the knob) for its VirtualJoystick, and has none"},
        {"a knob with no picture", "scenes/Bad.json", Hud(R"(, {"type": "Engine::Image"}]})", "]}"),
         "the knob (first child 'Knob') needs an Engine::RectTransform and an Engine::Image"},
        {"a joystick with no background", "scenes/Bad.json",
         Replaced(Hud(kBackground, ""), ", \"m_virtualJoystick\": \"Hud/JoystickArea/Joystick/Background\"", ""),
         "fields.Joystick: 'Hud/JoystickArea/Joystick' needs a child object (the joystick background), and has none"},
        {"a background with no size of its own", "scenes/Bad.json", Hud("[200, 200]", "[0, 200]"),
         "the joystick background has no size of its own (sizeDelta 0.000000 x 200.000000)"},
        {"a knob travel of zero", "scenes/Bad.json", Hud(R"("radiusFactor": 2)", R"("radiusFactor": 0)"),
         "fields.radiusFactor: must be from 1 to 1000, is 0"},
        {"the joystick area with no joystick", "scenes/Bad.json", Hud(R"("Joystick": "Hud/JoystickArea/Joystick",)", R"("Joystick": null,)"),
         "fields.Joystick: must name an object (it is not set)"},
        {"an animator at a runaway speed", "scenes/Bad.json",
         Hud("", "", R"(, {"type": "Engine::Animator", "fields": {"speed": 1e38}})"),
         "scenes/Bad.json: objects[0].components[2].fields.speed: must be from 0 to 100, is 1e+38"},
        {"a text too large for any screen", "scenes/Bad.json",
         Hud("", "", R"(, {"type": "Engine::Text", "fields": {"fontSize": 2000000000}})"),
         "scenes/Bad.json: objects[0].components[2].fields.fontSize: must be from 1 to 1000, is 2e+09"},
        {"a scene change to a scene that does not exist", "scenes/Bad.json",
         Hud("", "", R"(, {"type": "Systems::SceneManager::SceneManager", "fields": {"m_startingScene": "Nowhere"}})"),
         "scenes/Bad.json: objects[0].components[2].fields.m_startingScene: there is no scene file assets/scenes/Nowhere.json"},
        {"a button that loads a scene that does not exist", "scenes/Bad.json",
         Hud("", "", R"(, {"type": "LevelLoader"}, {"type": "Engine::Button", "fields": {"onClick": [
             {"object": "Hud", "type": "LevelLoader", "method": "LoadLevelAsync", "argument": "Nowhere"}]}})"),
         "scenes/Bad.json: objects[0].components[3].fields.onClick[0].argument: there is no scene file assets/scenes/Nowhere.json"},
        {"a controller state at a runaway speed", "animation/Bad.json",
         R"({"type": "Engine::AnimatorController", "states": [{"name": "Walk", "loop": true, "speed": 1e38,
             "events": [{"time": 0.5, "function": "PlayerStep"}]}]})",
         "animation/Bad.json: /states/0/speed: a state's speed is from 0 to 100"},
        {"a walk speed of 1e18", "player/Bad.json",
         R"({"type": "Systems::FirstPerson::Scripts::PlayerConfiguration", "fields": {"m_walkSpeed": 1e18}})",
         "player/Bad.json: fields.m_walkSpeed: must be from 0 to 20, is 1e+18"},
        {"a model with a number past the double range", "models/Bad.gltf", R"({"asset": {"version": "2.0"}, "extras": 1e309})",
         "models/Bad.gltf: malformed glTF JSON: line 1, column 41: the number 1e309 is beyond the range of a number"},
        {"a model whose extras nest 100,000 deep", "models/Bad.gltf", R"({"asset": {"version": "2.0"}, "extras": )" + deep + "}",
         "models/Bad.gltf: malformed glTF JSON: line 1, column 640: lists and objects nested deeper than 600 levels"},
        {"a scenario step due after 1e38 seconds", "run.json", R"({"scene": "Start", "steps": [{"at": 1e38, "step": "stop"}]})",
         "run.json: steps[0].at: expected seconds from 0 to 3600 (an hour: a run must end)"},
        {"a scenario step due at frame 2^31", "run.json", R"({"scene": "Start", "steps": [{"frame": 2147483648, "step": "stop"}]})",
         "run.json: steps[0].frame: expected a frame number from 0 to 216000"},
        {"a scenario of frames 1e-30 seconds long", "run.json", R"({"scene": "Start", "device": {"frameTime": 1e-30}, "steps": []})",
         "run.json: device.frameTime: expected seconds per frame, from 0.001 to 1"},
        {"a scenario whose argument nests 100,000 deep", "run.json",
         R"({"scene": "Start", "steps": [{"step": "call", "object": "Hud", "type": "SceneObject", "method": "SetActive", "argument": )" +
             deep + "}]}",
         "run.json: line 1, column 719: lists and objects nested deeper than 600 levels"},
        {"a scenario setting an animator to a runaway speed", "run.json",
         R"({"scene": "Start", "steps": [{"step": "set", "object": "Hud", "type": "Engine::Animator", "field": "speed", "value": 1e38}]})",
         "run.json: steps[0]: \"set\" speed: must be from 0 to 100, is 1e+38"},
        {"a model whose indices run past its vertices", "models/Bad.glb", strayIndex,
         "models/Bad.glb: /accessors/11: index 9 is past the 4 vertices of /meshes/0/primitives/0"},
        {"a model whose one buffer declares no bytes", "models/Bad.glb", NoBytesModel(),
         "models/Bad.glb: /buffers/0/byteLength: must be a whole number of at least 1"},
        {"a model whose buffer file is missing", "models/Bad.gltf",
         R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "door.bin", "byteLength": 4}]})",
         "models/Bad.gltf: /buffers/0: its file 'door.bin' is missing"},
        {"a scenario setting a field to a value of the wrong kind", "run.json",
         R"({"scene": "Start", "steps": [{"step": "set", "object": "Hud", "type": "Engine::Animator", "field": "speed", "value": "fast"}]})",
         "run.json: steps[0]: \"set\" speed: expected float, got \"fast\""},
        {"a scenario setting a number past a float", "run.json",
         R"({"scene": "Start", "steps": [{"step": "set", "object": "Hud", "type": "VirtualJoystick", "field": "radiusFactor", "value": 1e12}]})",
         "radiusFactor: expected int, got 1000000000000"},
        {"a scenario calling with an argument of the wrong kind", "run.json",
         R"({"scene": "Start", "steps": [{"step": "call", "object": "Hud", "type": "SceneObject", "method": "SetActive", "argument": 1}]})",
         "method 'SetActive' takes a bool argument, got 1"},
        {"a scenario loading a scene that does not exist", "run.json",
         R"({"scene": "Start", "steps": [{"step": "call", "object": "Hud", "type": "LevelLoader", "method": "LoadLevelAsync", "argument": "Nowhere"}]})",
         "run.json: steps[0]: \"call\" there is no scene file assets/scenes/Nowhere.json"},
        {"a scenario calling a method its type lacks", "run.json",
         R"({"scene": "Start", "steps": [{"step": "call", "object": "Hud", "type": "CreateJoystick", "method": "Explode"}]})",
         "unknown method 'Explode' of Systems::Joystick::CreateJoystick"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder for this row alone. Many rows share the name Bad, and a file from another row
        // must not be the one that is found.
        SceneTests::AssetFolder folder;
        folder.Write(row.file, row.text);
        const auto errors = Engine::ValidateFile((folder.Path() / row.file).string());
        // Only asks that the expected words are somewhere in the report; further errors about the
        // same file do not fail the row.
        EXPECT_NE(Joined(errors).find(row.message), std::string::npos) << Joined(errors);
        // Some rows hold 200,000 brackets, so a message that quoted the offending value whole
        // would be unreadable. The limit is on each error, not on the joined text.
        for (const auto& e : errors) EXPECT_LT(e.Format().size(), 400u) << "a message of a readable length";

        // Must exist before the load, because the scene branch below finds the reason in the log:
        // LoadNow itself only tells that it failed.
        Engine::LogCapture log;
        const std::string file = row.file;
        // The three loaders report in different places: a scenario in an error list, a scene in
        // the log, an asset in the string passed to Load. Each branch checks both the refusal and
        // its wording.
        if (file == "run.json") {
            Engine::Scenario::File scenario;
            Engine::ErrorList read;
            EXPECT_FALSE(Engine::Scenario::Read((folder.Path() / row.file).string(), scenario, read));
            EXPECT_NE(Joined(read.Errors()).find(row.message), std::string::npos) << Joined(read.Errors());
        } else if (file == "scenes/Bad.json") {
            Engine::World world;
            EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
            // The first captured line is shown when the check fails; the test for an empty log
            // keeps that from reading a line that is not there.
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, row.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        } else {
            std::string error;
            EXPECT_EQ(Engine::Assets::Load(file, typeid(Engine::Asset), error), nullptr);
            EXPECT_NE(error.find(row.message), std::string::npos) << error;
        }
    }
    // The error has to lead a designer from the scene to the fault, so it gives two places:
    // objects[0].model in the scene, then the spot inside the model. The expected texts stop
    // partway through the model's own message.
    const std::pair<std::string, const char*> badModels[] = {
        {strayIndex, "scenes/Bad.json: objects[0].model: asset 'models/Bad.glb' has errors: models/Bad.glb: /accessors/11: index 9 is past the 4 vertices"},
        {NoBytesModel(), "scenes/Bad.json: objects[0].model: asset 'models/Bad.glb' has errors: models/Bad.glb: /buffers/0/byteLength"},
    };
    for (const auto& [model, message] : badModels) {
        SCOPED_TRACE(std::string("a scene object naming a bad model: ") + message);
        SceneTests::AssetFolder folder;
        folder.Write("models/Bad.glb", model);
        folder.Write("scenes/Bad.json", R"({"objects": [{"name": "Monster", "model": "models/Bad.glb"}]})");
        // Only the scene is handed to validation, so the model's error can appear here only if
        // validation follows the reference to it.
        const std::string validated = Joined(Engine::ValidateFile((folder.Path() / "scenes/Bad.json").string()));
        EXPECT_NE(validated.find(message), std::string::npos) << validated;
        Engine::LogCapture log;
        Engine::World world;
        EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
    SceneTests::AssetFolder folder;
    folder.Write("scenes/Good.json", Hud());
    // Compares the joined text with "" instead of asking whether the list is empty, so a failure
    // prints the errors themselves.
    EXPECT_EQ(Joined(Engine::ValidateFile((folder.Path() / "scenes/Good.json").string())), "") << "the unchanged HUD is fine";
}

// What a scene file may not hold, a scenario may not set mid-run either.
TEST(HostileFiles, ASetThatBreaksARuleMidRunIsRefusedAndChangesNothing) {
    SceneTests::AssetFolder folder;
    folder.Write("scenes/Hud.json", Hud());
    // Two zeros are a proper value for sizeDelta, so nothing is wrong with the step when read
    // alone. The rule it breaks belongs to the VirtualJoystick on the same object.
    folder.Write("run.json", R"({"scene": "Hud", "steps": [{"frame": 1, "step": "set",
        "object": "Hud/JoystickArea/Joystick/Background", "type": "Engine::RectTransform", "field": "sizeDelta", "value": [0, 0]}]})");
    Engine::Scenario::File scenario;
    Engine::ErrorList read;
    // The scenario must be accepted here, or the run below would not reach the rule. It is an
    // ASSERT because the rest of the test needs the scenario.
    ASSERT_TRUE(Engine::Scenario::Read((folder.Path() / "run.json").string(), scenario, read)) << Joined(read.Errors());
    Engine::LogCapture log;
    Engine::World world;
    // The refused step must make the whole run count as failed, with 1 as its result. The world is
    // made outside the run so that the scene can still be looked at afterwards.
    EXPECT_EQ(Engine::Scenario::Run(world, scenario, "run.json"), 1);
    // The step sets a RectTransform, yet the message names VirtualJoystick, the component whose
    // rule was broken.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"set\" sizeDelta breaks a rule, so the value stays as it was: "
                                                      "Hud/JoystickArea/Joystick/Background (VirtualJoystick): the joystick "
                                                      "background has no size of its own"));
    const auto background = world.FindByName("Hud")->GetTransform().Find("JoystickArea/Joystick/Background");
    // 200 by 200 is the size kBackground gives it, so the refused value left no trace.
    EXPECT_EQ(background->Object().GetComponent<Engine::RectTransform>()->sizeDelta, Engine::Vector2(200.0f, 200.0f));
}

} // namespace

// What a player or a download can leave where the game reads: a FIFO (opening
// or reading it would block), a link to an endless device, a sparse file far
// larger than the memory. Every reader refuses each, saying what it is, at once.
TEST(HostileFiles, NoReaderWaitsOnOrSwallowsAFileThatIsNotAPlainFileOfItsSize) {
    // A way to put something unreadable at a path, with the words a reader must use to refuse it.
    struct Form {
        const char* what;
        // Is told the kind of file because the size cap depends on it; only the sparse file makes
        // use of that.
        std::function<void(const std::string& path, Engine::FileKind kind)> make;
        const char* reason;
        const char* reasonInAssets; // the assets folder refuses a link out of it first
    };
    // There is no time limit in the test: a reader that opened the FIFO and waited for a writer
    // would show as a test that never ends. The ASSERT in the first entry leaves only the lambda,
    // not the test.
    const Form forms[] = {
        {"a FIFO", [](const std::string& path, Engine::FileKind) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "it is a FIFO, not a regular file", "it is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const std::string& path, Engine::FileKind) { std::filesystem::create_symlink("/dev/zero", path); },
         "it is a character device, not a regular file", "leaves assets/"},
        {"a sparse file past the cap",
         [](const std::string& path, Engine::FileKind kind) {
             // The unnamed stream closes at the end of this statement, so its byte is in the file
             // before the next line changes the size.
             std::ofstream(path, std::ios::binary).put('{');
             // The cap plus 1,048,576 bytes, so plainly too large. The added part reads as zeros
             // and, where the file system keeps holes, takes up no room on the disk.
             std::filesystem::resize_file(path, Engine::FileCap(kind) + (size_t{1} << 20));
         },
         "MB a ", "MB a "},
    };
    struct Reader {
        const char* file; // under assets/, or in the data folder for the store
        // Must be the kind the reader itself uses for this file. With a kind of a smaller cap, the
        // sparse file could still fit under the reader's real one.
        Engine::FileKind kind;
    };
    const Reader readers[] = {
        {"scenes/Bad.json", Engine::FileKind::Scene},       {"materials/Bad.json", Engine::FileKind::DataAsset},
        {"models/Bad.glb", Engine::FileKind::Model},        {"models/Bad.gltf", Engine::FileKind::Model},
        {"textures/Bad.png", Engine::FileKind::Picture},    {"audio/Bad.wav", Engine::FileKind::Sound},
        {"audio/Bad.ogg", Engine::FileKind::CompressedSound},
        {"run.json", Engine::FileKind::Scenario},           {"preferences.json", Engine::FileKind::Preferences},
    };
    // Three forms against nine readers, 27 cases, each in a folder of its own.
    for (const Form& form : forms) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(form.what) + " as " + reader.file);
            SceneTests::AssetFolder folder;
            const std::string file = reader.file;
            const std::filesystem::path path = folder.Path() / file;
            // Neither mkfifo nor a symlink makes missing folders, so scenes/, models/ and the
            // others have to be there first.
            std::filesystem::create_directories(path.parent_path());
            form.make(path.string(), reader.kind);
            Engine::LogCapture log;
            // Gathers what the reader returned and, further down, what it logged, so one check
            // serves readers that report in different ways.
            std::string said;
            if (file == "run.json") {
                Engine::Scenario::File scenario;
                Engine::ErrorList read;
                EXPECT_FALSE(Engine::Scenario::Read(path.string(), scenario, read));
                said = Joined(read.Errors());
            } else if (file == "scenes/Bad.json") {
                Engine::World world;
                EXPECT_FALSE(world.Service<Engine::SceneLoader>().LoadNow("Bad"));
                said = Joined(Engine::ValidateFile(path.string()));
            } else if (file == "preferences.json") {
                Engine::PreferenceStore store(folder.Path().string());
                // The store has no error to return: to refuse the file is to start with no values.
                EXPECT_TRUE(store.All().empty());
                store.SetInt("CameraSensX", 3);
                // The second store reads the folder while the first is still alive, so the 3 must
                // have reached the disk by the time SetInt returned, in place of the FIFO, link or
                // oversized file.
                EXPECT_EQ(Engine::PreferenceStore(folder.Path().string()).GetInt("CameraSensX"), 3) << "a fresh store replaces it";
            } else {
                std::string error;
                EXPECT_EQ(Engine::Assets::Load(file, typeid(Engine::Asset), error), nullptr);
                said = error;
            }
            for (const auto& line : log.Lines()) said += line.text + "\n";
            // The scenario and the preferences lie outside the rule about links leaving the assets
            // folder, so for the link to /dev/zero they must name the device instead. For the
            // other two forms both reasons are the same.
            const bool inAssets = file != "run.json" && file != "preferences.json";
            EXPECT_NE(said.find(inAssets ? form.reasonInAssets : form.reason), std::string::npos) << said;
            EXPECT_NE(said.find(file), std::string::npos) << "names the file: " << said;
        }
    }
}
