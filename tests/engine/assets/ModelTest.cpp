// glTF models: what a good file gives, and the table of bad files refused
// with the glTF path of their fault.
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Model.h"
#include "engine/scene/Assets.h"
#include "tests/support/GltfFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using Testing::GltfFixture;

// Passes the fixture as a binary container (true) with no folder. The folder test below calls
// LoadMemory itself because it needs JSON text and a real folder.
bool Load(const GltfFixture& g, Engine::Model& model, std::string& error) { return model.LoadMemory(g.Glb(), true, "", error); }

TEST(Model, AFigureGivesItsNodesMeshSkinMaterialAndClips) {
    Engine::Model model;
    std::string error;
    ASSERT_TRUE(Load(GltfFixture::Figure(), model, error)) << error;
    ASSERT_EQ(model.nodes.size(), 4u);
    // Node 0 is the only root, so the mesh node, number 3, has to hang below it as well.
    EXPECT_EQ(model.roots, std::vector<int>{0});
    EXPECT_EQ(model.NodePath(2), "Armature/Hips/Head");
    EXPECT_FLOAT_EQ(model.nodes[1].position.y, 1.0f);
    ASSERT_EQ(model.meshes.size(), 1u);
    const Engine::Mesh& mesh = *model.meshes[0].parts[0].mesh;
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices.size(), 6u);
    // These numbers index the skin's joint list, not the model's nodes: joint 1 of the skin {1, 2}
    // is node 2, the head.
    EXPECT_EQ(mesh.joints[3], glm::u16vec4(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(mesh.weights[3].x, 0.5f);
    ASSERT_EQ(model.skins.size(), 1u);
    EXPECT_EQ(model.skins[0].joints, (std::vector<int>{1, 2}));
    // glm matrices are indexed by column, so [3] is the translation: the second joint's inverse
    // bind moves points down by 1.5.
    EXPECT_FLOAT_EQ(model.skins[0].inverseBindMatrices[1][3].y, -1.5f);
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0]->m_name, "Skin");
    EXPECT_FLOAT_EQ(model.materials[0]->m_color.r, 0.8f);
    EXPECT_FLOAT_EQ(model.materials[0]->m_emission.r, 0.1f);
    const Engine::AnimationClip* walk = model.FindAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->length, 1.0f);
    // Channels name their node by its full path, in the same form NodePath returns, not by the
    // bare node name.
    EXPECT_EQ(walk->channels[0].target, "Armature/Hips");
    EXPECT_EQ(model.FindAnimation("nod")->channels[0].interpolation, Engine::Interpolation::Step);
}

struct Hostile {
    const char* name;
    // Edits the figure in place before it is packed, so that each case differs from a loadable
    // model by its one fault.
    std::function<void(GltfFixture&)> spoil;
    const char* message; // part of the error, glTF path first
};

TEST(Model, BadFilesAreRefusedWithTheGltfPathOfTheFault) {
    // A spoiler that appends an accessor expects it to be number 11, so giving the figure more or
    // fewer accessors means updating those messages. 5123 and 5121 are glTF's codes for unsigned
    // short and unsigned byte. The case with 65 joints also erases the inverse bind matrices,
    // whose count would no longer match and could be reported instead. A joint number past the
    // skin is blamed on the node, because only there do a mesh and a skin meet.
    const Hostile cases[] = {
        {"index past the vertices", [](GltfFixture& g) { g.doc["meshes"][0]["primitives"][0]["indices"] = g.Accessor({0, 1, 9}, "SCALAR", 5123); },
         "/accessors/11: index 9 is past the 4 vertices of /meshes/0/primitives/0"},
        {"accessor past its view", [](GltfFixture& g) { g.doc["accessors"][0]["count"] = 400; }, "/accessors/0: reads past the end"},
        {"buffer view past its buffer", [](GltfFixture& g) { g.doc["bufferViews"][1]["byteLength"] = 100000; }, "/accessors/1: its buffer view runs past the end of /buffers/0"},
        {"missing picture file", [](GltfFixture& g) { g.doc["images"] = {{{"uri", "gone.png"}}}; }, "/images/0: "},
        {"unsorted key times", [](GltfFixture& g) { g.doc["animations"][0]["samplers"][0]["input"] = g.Accessor({0.0f, 2.0f, 1.0f}, "SCALAR"); },
         "/animations/0/samplers/0: key time 2"},
        {"too many joints", [](GltfFixture& g) { g.doc["skins"][0]["joints"] = std::vector<int>(65, 1); g.doc["skins"][0].erase("inverseBindMatrices"); },
         "/skins/0: has 65 joints, more than the 64"},
        {"joint past the skin", [](GltfFixture& g) { g.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = g.Accessor({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4", 5121); },
         "/nodes/3: its mesh names joint 5 but /skins/0 has 2"},
        {"NaN position", [](GltfFixture& g) { g.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = g.Accessor({0, 0, 0, NAN, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3"); },
         "/accessors/11: holds a number that is not finite"},
        {"NaN key time", [](GltfFixture& g) { g.doc["animations"][0]["samplers"][0]["input"] = g.Accessor({0.0f, NAN, 1.0f}, "SCALAR"); },
         "/accessors/11: holds a number that is not finite"},
        {"node loop", [](GltfFixture& g) { g.Child(2, 0); }, "/nodes/0: "},
        {"missing mesh", [](GltfFixture& g) { g.doc["nodes"][3]["mesh"] = 7; }, "/nodes/3: names mesh 7, which does not exist"},
        {"not triangles", [](GltfFixture& g) { g.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "/meshes/0/primitives/0: only triangles"},
        {"key count mismatch", [](GltfFixture& g) { g.doc["animations"][0]["samplers"][0]["input"] = g.Accessor({0.0f, 1.0f}, "SCALAR"); },
         "/animations/0/samplers/0: has 2 key times but 3 values"},
    };
    for (const Hostile& c : cases) {
        // A fresh figure for each case; reusing one would carry earlier faults along and hide
        // which of them was refused.
        GltfFixture g = GltfFixture::Figure();
        c.spoil(g);
        Engine::Model model;
        std::string error;
        EXPECT_FALSE(Load(g, model, error)) << c.name;
        // Requires the expected path and reason, so that a file refused for some unrelated fault
        // does not count as a pass.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Model, AGltfNeverReadsOutsideItsFolder) {
    Engine::Model model;
    std::string error;
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../../etc/passwd","byteLength":4}]})";
    // false marks the bytes as JSON text. The folder is a real one, so the relative path has
    // something to be measured against.
    EXPECT_FALSE(model.LoadMemory(std::vector<unsigned char>(json.begin(), json.end()), false, NODRETH_SOURCE_DIR "/assets/models", error));
    // The message has to speak of the folder. An error about a file that cannot be opened would
    // mean the path had been tried first.
    EXPECT_NE(error.find("/buffers/0: '../../etc/passwd' is outside the model's folder"), std::string::npos) << error;
}

TEST(Model, EveryCommittedModelLoads) {
    const std::filesystem::path folder = std::filesystem::path(NODRETH_SOURCE_DIR) / "assets" / "models";
    // A checkout without the folder skips the test, as directory_iterator would throw on a missing
    // path.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no models committed yet";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        // Other files may share the folder, such as the .events file read in the next test.
        if (ext != ".glb" && ext != ".gltf") continue;
        Engine::Model model;
        std::string error;
        // EXPECT lets the loop go on, so one run lists all the models that fail.
        EXPECT_TRUE(model.LoadFile(entry.path().string(), error)) << entry.path().filename() << ": " << error;
        EXPECT_FALSE(model.meshes.empty()) << entry.path().filename();
    }
}

// What the encounters and the level rely on in the generated cast.
TEST(Model, TheGeneratedCastHoldsTheJointsClipsAndMaterialsTheGameNames) {
    struct Cast {
        const char* file;
        std::vector<std::string> nodes, clips, materials;
        // The limits apply only when mostJoints is not zero; rows that leave both out accept a
        // model with or without a skin.
        size_t fewestJoints = 0, mostJoints = 0; // 0, 0: no skin needed
    } cast[] = {
        {"Nodreth.glb", {"Head"}, {"idle", "walk", "run", "attack", "dance"}, {}, 20, 40},
        {"Deer.glb", {"Head"}, {"idle", "laugh", "stare"}, {"DeerGood", "DeerEvil"}, 8, 64},
        {"Statue.glb", {"Head"}, {}, {}},
        {"Door.glb", {"Hinge"}, {}, {}},
        {"Lamp.glb", {}, {}, {}},
    };
    for (const Cast& c : cast) {
        // Adds the file name to failures inside the loop, which otherwise name only the missing
        // node, clip or material.
        SCOPED_TRACE(c.file);
        Engine::Model model;
        std::string error;
        // Ends the whole test at the first model that fails to load, since the checks below would
        // have nothing to look at.
        ASSERT_TRUE(model.LoadFile(NODRETH_SOURCE_DIR "/assets/models/" + std::string(c.file), error)) << error;
        for (const std::string& name : c.nodes)
            EXPECT_TRUE(std::any_of(model.nodes.begin(), model.nodes.end(), [&](const Engine::ModelNode& n) { return n.name == name; }))
                << "no node " << name;
        for (const std::string& clip : c.clips) EXPECT_NE(model.FindAnimation(clip), nullptr) << "no clip " << clip;
        for (const std::string& name : c.materials)
            EXPECT_TRUE(std::any_of(model.materials.begin(), model.materials.end(), [&](const auto& m) { return m->m_name == name; }))
                << "no material " << name;
        if (c.mostJoints == 0) continue;
        // Exactly one skin is required, and the ASSERT keeps skins[0] below within bounds.
        ASSERT_EQ(model.skins.size(), 1u);
        const auto& joints = model.skins[0].joints;
        EXPECT_GE(joints.size(), c.fewestJoints);
        EXPECT_LE(joints.size(), c.mostJoints);
        // Joints are indices into the model's nodes. The earlier name check only shows that a Head
        // node exists; this one shows that the skin uses it.
        EXPECT_TRUE(std::any_of(joints.begin(), joints.end(), [&](int j) { return model.nodes[static_cast<size_t>(j)].name == "Head"; }))
            << "the head is a joint, so it turns with the body";
    }

    // The monster's walk and run sound a footfall where the generator put its feet down.
    std::ifstream sidecar(NODRETH_SOURCE_DIR "/assets/models/Nodreth.events");
    // The file maps each clip name to a list of footfalls, each with a time. A file that cannot be
    // opened makes parse throw, which fails the test.
    const auto strikes = nlohmann::json::parse(sidecar);
    Engine::AnimatorController controller;
    std::ifstream controllerFile(NODRETH_SOURCE_DIR "/assets/animation/Nodreth.json");
    std::string error;
    ASSERT_TRUE(controller.Read(nlohmann::json::parse(controllerFile), error)) << error;
    for (const auto& [clip, feet] : strikes.items()) {
        // States are matched by the clip they play, not by their own name, because the footfall
        // file knows only clips. If several states play the same clip, just the first is checked.
        const auto state = std::find_if(controller.states.begin(), controller.states.end(), [&](const auto& s) { return s.clip == clip; });
        ASSERT_NE(state, controller.states.end()) << clip;
        // Equal counts have to be settled first: the loop below indexes the events by the
        // footfall's position.
        ASSERT_EQ(state->events.size(), feet.size()) << clip;
        for (size_t i = 0; i < feet.size(); ++i) {
            // Compared pair by pair, so both lists have to be in the same order; times may differ
            // by up to a thousandth. Moving a footfall in the model therefore means updating the
            // controller's events too.
            EXPECT_NEAR(state->events[i].time, feet[i]["time"].get<float>(), 1e-3f) << clip << " footfall " << i;
            EXPECT_EQ(state->events[i].function, "MakeFeetSound");
        }
    }
}

} // namespace
