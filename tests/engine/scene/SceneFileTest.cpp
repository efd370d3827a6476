// Scene files build what they say: every field kind, wiring in order,
// references across the hierarchy, and assets shared by path.
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/scene/FieldValue.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

using namespace SceneTests;
using nlohmann::json;

namespace {

// Looks up an object by a slash-separated path. The part before the first slash must equal a
// root's name and the rest goes to that root's transform, so "Hall/Door" splits at 4 into root
// "Hall" and child path "Door". Returns null when nothing matches; several tests use the result
// unchecked, so their paths must exist in the scene just loaded.
Engine::SceneObject* Find(Engine::World& world, const std::string& path) {
    for (Engine::Scene* s : world.Scenes())
        for (Engine::SceneObject* root : s->RootObjects()) {
            const size_t slash = path.find('/');
            // Without a slash, find gives npos and substr(0, npos) is the whole path, so one
            // comparison serves both forms.
            if (root->Name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return root;
            // A failed child lookup goes on to the next root instead of returning null, so a
            // second root or scene with the same root name still gets its turn.
            if (auto t = root->GetTransform().Find(path.substr(slash + 1))) return &t->Object();
        }
    return nullptr;
}

// The inner pair starts with a string, so the JSON library builds an object with the key "objects"
// rather than a nested list.
json Scene(json objects) { return json{{"objects", std::move(objects)}}; }

} // namespace

TEST(SceneFile, EveryFieldKindRoundTrips) {
    AssetFolder folder;
    folder.Write("notes/First.json", R"({"type": "SceneTests::Note", "fields": {"m_text": "Run", "m_pages": 2}})");
    // Second has no "type" of its own and must still load through m_note. The "lines" key sits
    // outside "fields", so it checks contents beyond the reflected fields.
    folder.Write("notes/Second.json", R"({"fields": {"m_text": "Hide", "m_next": "notes/First.json"}, "lines": ["a", "b"]})");
    // This one table is both the input and the expected output, so each value must be spelled the
    // way WriteValue spells it. That is why wired calls use the full "SceneTests::Recorder",
    // although the loader takes the short name as well.
    const json fields = {
        {"m_bool", true},
        {"m_int", -42},
        {"m_float", 2.5},
        {"m_string", "deer"},
        {"m_vector2", {1.5, -2.0}},
        {"m_vector3", {1.0, 2.0, 3.0}},
        {"m_color", {0.25, 0.5, 0.75, 1.0}},
        {"m_mood", "Terrified"},
        {"m_object", "Hall/Door"},
        {"m_transform", "Hall"},
        {"m_recorder", "Hall/Door"},
        {"m_note", "notes/Second.json"},
        {"m_floats", {0.5, 1.5}},
        {"m_objects", {"Hall", "Hall/Door", nullptr}},
        {"m_notes", {"notes/First.json", "notes/Second.json"}},
        {"m_onPlain", {{{"object", "Hall/Door"}, {"type", "SceneTests::Recorder"}, {"method", "Ping"}}}},
        {"m_onFloat", {{{"object", "Hall/Door"}, {"type", "SceneTests::Recorder"}, {"method", "Level"}}}},
        {"m_onBool", {{{"object", "Hall"}, {"type", "SceneObject"}, {"method", "SetActive"}, {"argument", true}}}},
    };
    folder.Write("scenes/Kinds.json",
                 Scene({{{"name", "Hall"},
                         {"children", {{{"name", "Door"}, {"components", {{{"type", "Recorder"}}}}}}},
                         {"components", {{{"type", "SceneTests::Everything"}, {"fields", fields}}}}}})
                     .dump());
    Engine::World world;
    // Stops the test on failure, because what follows dereferences objects of this scene. The
    // scene name stands for scenes/Kinds.json under the asset folder.
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Kinds"));
    auto* hall = Find(world, "Hall");
    ASSERT_NE(hall, nullptr);
    auto e = hall->FindComponent<Everything>();
    ASSERT_NE(e, nullptr);
    const Engine::TypeInfo& type = *e->Type();
    // Goes through reflection instead of naming members: the JSON key finds the field, address
    // gives its storage in this component, and WriteValue turns that back into JSON. A new field
    // kind therefore needs just one more row in the table.
    for (const auto& [name, expected] : fields.items()) {
        const Engine::FieldInfo* f = type.FindField(name);
        ASSERT_NE(f, nullptr) << name;
        // The fractions in the table are exact in binary, so they survive the trip through float:
        // 2.5 comes back as 2.5, while 0.1 would come back as about 0.10000000149 and compare
        // unequal.
        EXPECT_EQ(Engine::WriteValue(*f->type, f->address(*e)), expected) << name;
    }
    // Same path, same object; its own references and extra contents came along.
    EXPECT_EQ(e->m_note.Get(), e->m_notes[1].Get());
    // m_note is Second, whose m_next names First, and m_notes[0] is First as well. The two routes
    // must end at one object, not at two equal copies.
    EXPECT_EQ(e->m_note->m_next.Get(), e->m_notes[0].Get());
    EXPECT_EQ(e->m_note->extra, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(e->m_note->Path(), "notes/Second.json");
}

// Loading must touch just the keys that are present. The file gives m_int alone, and the other
// members keep what their initializers gave them.
TEST(SceneFile, OmittedFieldsKeepTheirDefaults) {
    AssetFolder folder;
    folder.Write("scenes/Defaults.json",
                 Scene({{{"name", "A"}, {"components", {{{"type", "Everything"}, {"fields", {{"m_int", 3}}}}}}}}).dump());
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Defaults"));
    auto e = Find(world, "A")->FindComponent<Everything>();
    EXPECT_EQ(e->m_int, 3);
    EXPECT_EQ(e->m_float, 0.0f);
    EXPECT_EQ(e->m_mood, Mood::Calm);
    // A reference left out of the file must read as not set at all, which is a different question
    // from whether its target is still alive.
    EXPECT_FALSE(e->m_object.WasSet());
}

TEST(SceneFile, WiredCallsRunInListOrderWithAndWithoutArguments) {
    AssetFolder folder;
    // Builds one wired call to the Recorder on Stage/Actor. A null argument leaves the "argument"
    // key out altogether, so the call takes the value the event is raised with, if the event
    // carries one.
    auto call = [](json method, json arg = nullptr) {
        json c = {{"object", "Stage/Actor"}, {"type", "Recorder"}, {"method", method}};
        if (!arg.is_null()) c["argument"] = arg;
        return c;
    };
    const json plain = {call("Ping"), call("Say", "boo"), call("Count", 7), call("Flag", false), call("Level", 0.25),
                        call("Point", "Stage"), call("Ping")};
    // Mixes the two sources of an argument: raised with 0.75, the first call records "Level 75"
    // from the event, and the second records "Level 50" from its own fixed 0.5.
    const json slider = {call("Level"), call("Level", 0.5)};
    // The last call switches the Recorder off through a built-in method, which adds nothing to its
    // list of calls.
    const json toggle = {call("Flag"), call("Flag", true),
                         {{"object", "Stage/Actor"}, {"type", "Recorder"}, {"method", "SetEnabled"}, {"argument", false}}};
    folder.Write("scenes/Wires.json",
                 Scene({{{"name", "Stage"},
                         {"components", {{{"type", "Everything"}, {"fields", {{"m_onPlain", plain}, {"m_onFloat", slider}, {"m_onBool", toggle}}}}}},
                         {"children", {{{"name", "Actor"}, {"components", {{{"type", "Recorder"}}}}}}}}})
                     .dump());
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Wires"));
    auto e = Find(world, "Stage")->FindComponent<Everything>();
    auto r = Find(world, "Stage/Actor")->FindComponent<Recorder>();
    Engine::Trace::Capture trace;
    e->m_onPlain.Invoke();
    e->m_onFloat.Invoke(0.75f);
    e->m_onBool.Invoke(true);
    // The Recorder is already disabled by the previous Invoke, yet the expected list ends with
    // "Flag off" and "Flag on". Wired calls therefore still reach a disabled component.
    e->m_onBool.Invoke(false);
    // The lists hold 7, 2 and 3 calls and the last one runs twice, which makes 15. The two
    // SetEnabled calls leave no entry, so 13 remain, in list order within each Invoke.
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Ping", "Say boo", "Count 7", "Flag off", "Level 25", "Point Stage",
                                                  "Ping", "Level 75", "Level 50", "Flag on", "Flag on", "Flag off",
                                                  "Flag on"}));
    EXPECT_FALSE(r->Enabled()); // the built-in SetEnabled
    const auto raised = trace.Of("sceneEvent");
    // One trace entry for each Invoke, not for each wired call: four raises, in the order they
    // were made, so index 1 is m_onFloat.
    ASSERT_EQ(raised.size(), 4u);
    EXPECT_EQ(raised[0]["object"], "Stage");
    EXPECT_EQ(raised[0]["component"], "SceneTests::Everything");
    EXPECT_EQ(raised[1]["field"], "m_onFloat");
}

TEST(SceneFile, ReferencesReachAcrossTheHierarchyAndDieWithTheirTarget) {
    AssetFolder folder;
    // The references point at Right and its child, which stand later in the file than the
    // component holding them, so they cannot be resolved while objects are read in order. Right is
    // also inactive, which must not hide it from references or from Find.
    folder.Write("scenes/Tree.json", R"({"objects": [
        {"name": "Left", "children": [{"name": "Deep", "children": [{"name": "Deeper",
            "components": [{"type": "Everything", "fields": {"m_recorder": "Right/Leaf", "m_object": "Left",
                             "m_transform": "Right"}}]}]}]},
        {"name": "Right", "active": false, "children": [{"name": "Leaf", "components": [{"type": "Recorder"}]}]}
    ]})");
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Tree"));
    auto e = Find(world, "Left/Deep/Deeper")->FindComponent<Everything>();
    EXPECT_EQ(e->m_recorder.Get(), Find(world, "Right/Leaf")->FindComponent<Recorder>());
    EXPECT_EQ(e->m_object.Get(), Find(world, "Left"));
    EXPECT_EQ(e->m_transform.Get(), &Find(world, "Right")->GetTransform());
    EXPECT_FALSE(Find(world, "Right")->ActiveSelf());
    // Destroying Right takes its child Leaf and the Recorder on it along. The reference notices at
    // once, with no frame stepped in between.
    world.Destroy(*Find(world, "Right"));
    EXPECT_FALSE(e->m_recorder.IsValid());
    // Using a dead reference through the arrow throws instead of reaching freed memory.
    EXPECT_THROW(e->m_recorder->Ping(), Engine::MissingReferenceError);
}

TEST(SceneFile, NothingComesToLifeUntilTheWholeSceneIsWired) {
    // A component's OnCreated sees its fields set and its wiring in place,
    // even when the target is built after it.
    AssetFolder folder;
    folder.Write("scenes/Order.json", R"({"objects": [
        {"name": "First", "components": [{"type": "Engine::SceneTimer", "fields": {"m_delay": 0.1,
            "m_onElapsed": [{"object": "Last", "type": "Recorder", "method": "Say", "argument": "late"}]}}]},
        {"name": "Last", "components": [{"type": "Recorder"}]}
    ]})");
    Engine::World world;
    // Starts before the load, so that the sceneLoaded entry is caught.
    Engine::Trace::Capture trace;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Order"));
    // Runs 0.2 seconds in steps of 0.05, twice the timer's delay of 0.1. The single "Say late"
    // afterwards shows that the timer fires and does not repeat.
    world.StepSeconds(0.2f, 0.05f);
    EXPECT_EQ(Find(world, "Last")->FindComponent<Recorder>()->calls, (std::vector<std::string>{"Say late"}));
    EXPECT_EQ(trace.Of("sceneLoaded").size(), 1u);
    EXPECT_TRUE(trace.Of("hidden").empty());
}

// ---- Interfaces and binary assets -----------------------------------------------

#include "engine/core/Reflect.h"
#include "engine/assets/Texture.h"

#include <stb_image_write.h>

namespace SceneTests {
// Not derived from Component, so a scene can reach it just through a component that implements it,
// either as a reference or as the type of a wired call.
class IShiny {
public:
    virtual ~IShiny() = default;
    virtual void Shine() = 0;
};
// With two bases, the IShiny part need not share the address of the Component part, so going from
// one to the other takes a real cast, not a reinterpreted pointer.
class Lantern final : public Engine::Component, public IShiny {
public:
    // Counts calls. It is not registered as a field, so a scene file cannot set it.
    int shone = 0;
    float m_brightness = 1.0f;
    void Shine() override { ++shone; }
};
class Gallery final : public Engine::Component {
public:
    // Each element names an object in the file, and the loader must find the component on it that
    // implements the interface.
    std::vector<Engine::Ref<IShiny>> m_shinies;
    Engine::Ref<Engine::Texture> m_picture;
    Engine::SceneEvent m_onOpen;
};
} // namespace SceneTests

NODRETH_INTERFACE(SceneTests::IShiny) { type.Method("Shine", &SceneTests::IShiny::Shine); }
NODRETH_COMPONENT(SceneTests::Lantern) {
    // Tells the reflection data about the interface. C++ inheritance alone is not visible to a
    // lookup by type name, which the wiring and the references depend on.
    type.Base<SceneTests::IShiny>();
    type.Field("m_brightness", &SceneTests::Lantern::m_brightness);
}
NODRETH_COMPONENT(SceneTests::Gallery) {
    type.Field("m_shinies", &SceneTests::Gallery::m_shinies);
    type.Field("m_picture", &SceneTests::Gallery::m_picture);
    type.Field("m_onOpen", &SceneTests::Gallery::m_onOpen);
}

TEST(SceneFile, InterfacesAndBinaryAssetsWorkLikeAnyOtherType) {
    AssetFolder folder;
    // Two RGBA pixels in one row: red, then green. Byte 5 is the second pixel's green channel (4
    // bytes for the first pixel, plus 1), which is the 255 checked at the end.
    const unsigned char pixels[2 * 1 * 4] = {255, 0, 0, 255, 0, 255, 0, 255};
    // The PNG writer does not create folders, so this one must exist first.
    std::filesystem::create_directories(folder.Path() / "pictures");
    // The writer returns 0 on failure. The final 8 is the row stride, 2 pixels of 4 bytes.
    ASSERT_NE(stbi_write_png((folder.Path() / "pictures/two.png").c_str(), 2, 1, 4, pixels, 8), 0);
    // The two calls name the interface once in full and once by its short name, and list Right
    // before Left, the reverse of m_shinies.
    folder.Write("scenes/Gallery.json", R"({"objects": [
        {"name": "Hall", "components": [{"type": "Gallery", "fields": {
            "m_shinies": ["Hall/Left", "Hall/Right"],
            "m_picture": "pictures/two.png",
            "m_onOpen": [{"object": "Hall/Right", "type": "SceneTests::IShiny", "method": "Shine"},
                         {"object": "Hall/Left", "type": "IShiny", "method": "Shine"}]}}],
         "children": [{"name": "Left", "components": [{"type": "Lantern", "fields": {"m_brightness": 0.5}}]},
                      {"name": "Right", "components": [{"type": "Lantern"}]}]}]})");
    Engine::World world;
    ASSERT_TRUE(world.Service<Engine::SceneLoader>().LoadNow("Gallery"));
    auto g = world.FindByName("Hall")->FindComponent<Gallery>();
    ASSERT_EQ(g->m_shinies.size(), 2u);
    g->m_onOpen.Invoke();
    auto* left = dynamic_cast<Lantern*>(g->m_shinies[0].Get());
    auto* right = dynamic_cast<Lantern*>(g->m_shinies[1].Get());
    // One call on each lantern shows that both wired calls found their own object; had they shared
    // a target, the counts would be 2 and 0.
    EXPECT_EQ(left->shone, 1);
    EXPECT_EQ(right->shone, 1);
    EXPECT_EQ(left->m_brightness, 0.5f);
    ASSERT_TRUE(g->m_picture.IsValid());
    EXPECT_EQ(g->m_picture->width, 2);
    EXPECT_EQ(g->m_picture->rgba[5], 255);
    // Loading the same path again must hand back the cached texture, not decode the picture a
    // second time.
    EXPECT_EQ(g->m_picture.Get(), Engine::Assets::Load<Engine::Texture>("pictures/two.png").get());
}
