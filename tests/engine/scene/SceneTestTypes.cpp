/*
 * Makes the scene tests' enum, asset and components known to the engine's reflection by text name,
 * and defines the bodies their header leaves out. A rule names its field by the same string as the
 * field's registration, so a rename must touch both. AssetFolder gives a test its own temporary
 * folder, makes it the assets root and deletes it when destroyed.
 */
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Reflect.h"

#include <atomic>
#include <unistd.h>

using namespace SceneTests;

// Initialising this constant runs the registration during static initialisation. The numbers
// repeat those of the enum in the header and must change with them.
static const bool kMood = Engine::RegisterEnum<Mood>("Mood", {{"Calm", 0}, {"Uneasy", 1}, {"Terrified", 2}});

NODRETH_ASSET(SceneTests::Note) {
    type.Field("m_text", &SceneTests::Note::m_text);
    type.Field("m_pages", &SceneTests::Note::m_pages);
    type.Field("m_next", &SceneTests::Note::m_next);
}

NODRETH_COMPONENT(SceneTests::Recorder) {
    type.Method("Ping", &SceneTests::Recorder::Ping);
    type.Method("Say", &SceneTests::Recorder::Say);
    type.Method("Level", &SceneTests::Recorder::Level);
    type.Method("Flag", &SceneTests::Recorder::Flag);
    type.Method("Count", &SceneTests::Recorder::Count);
    type.Method("Point", &SceneTests::Recorder::Point);
}

NODRETH_COMPONENT(SceneTests::Everything) {
    using E = SceneTests::Everything;
    type.Field("m_bool", &E::m_bool);
    type.Field("m_int", &E::m_int);
    type.Field("m_float", &E::m_float);
    type.Field("m_string", &E::m_string);
    type.Field("m_vector2", &E::m_vector2);
    type.Field("m_vector3", &E::m_vector3);
    type.Field("m_color", &E::m_color);
    type.Field("m_mood", &E::m_mood);
    type.Field("m_object", &E::m_object);
    type.Field("m_transform", &E::m_transform);
    type.Field("m_recorder", &E::m_recorder);
    type.Field("m_note", &E::m_note);
    type.Field("m_floats", &E::m_floats);
    type.Field("m_objects", &E::m_objects);
    type.Field("m_notes", &E::m_notes);
    type.Field("m_onPlain", &E::m_onPlain);
    type.Field("m_onFloat", &E::m_onFloat);
    type.Field("m_onBool", &E::m_onBool);
}

NODRETH_COMPONENT(SceneTests::Ruled) {
    using R = SceneTests::Ruled;
    type.Field("m_speed", &R::m_speed);
    type.Field("m_target", &R::m_target);
    type.Field("m_steps", &R::m_steps);
    type.Field("m_low", &R::m_low);
    type.Field("m_high", &R::m_high);
    type.Range("m_speed", 0, 50);
    type.Required("m_target");
    type.Size("m_steps", 1, 3);
    type.Range("m_steps", 0, 50);
    type.Children(1, "the marker");
    // Equal bounds are refused too: 0 and 1 pass, while 1 and 1 are reported against m_low.
    type.Rule([](const R& self, Engine::RuleReport& report) {
        if (self.m_low >= self.m_high) report.Field("m_low", "must be below m_high");
    });
}

NODRETH_COMPONENT(SceneTests::Ticker) {}

namespace SceneTests {

bool Note::Read(const nlohmann::json& document, std::string& error) {
    // A note without lines is valid and leaves extra as it was.
    if (!document.contains("lines")) return true;
    if (!document["lines"].is_array()) {
        error = "'lines' must be a list of strings";
        return false;
    }
    for (const auto& l : document["lines"]) extra.push_back(l.get<std::string>());
    return true;
}

Engine::Routine Ticker::Tick() {
    for (;;) {
        ++ticks;
        co_await Engine::NextFrame();
    }
}

AssetFolder::AssetFolder() {
    // The process id separates test processes that run side by side, and the counter separates
    // folders within one process: the first two end in -0 and -1.
    static std::atomic<int> counter{0};
    m_root = std::filesystem::temp_directory_path() /
             ("nodreth-scene-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_root / "scenes");
    Engine::Assets::SetRoot(m_root.string()); // the test's session puts it back
}

AssetFolder::~AssetFolder() {
    // With an error code a failed removal is ignored; an exception leaving the destructor would
    // end the process.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

void AssetFolder::Write(const std::string& relative, const std::string& text) const {
    const auto p = m_root / relative;
    // An output stream creates no folders, so notes/Shared.json needs notes made first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

} // namespace SceneTests
