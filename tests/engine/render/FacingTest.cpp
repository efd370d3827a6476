// The renderer culls back faces, so every mesh the game draws must wind its
// triangles counter-clockwise seen from outside (the way its normals point),
// or be marked two-sided: a wall wound the wrong way would vanish.
#include "engine/assets/Mesh.h"
#include "engine/assets/Model.h"
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Triangles whose winding disagrees with their vertices' normals.
int WrongWay(const Engine::Mesh& mesh) {
    // A mesh without normals of its own is measured against computed ones. Either way there must
    // be one normal per vertex, since the indices below address both arrays.
    const std::vector<Engine::Vector3> normals = mesh.normals.empty() ? Engine::ComputeNormals(mesh) : mesh.normals;
    int wrong = 0;
    // Testing i + 2 keeps an incomplete last triple from being read and does not underflow for an
    // empty mesh.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // The cross product points to the side from which a, b, c run counter-clockwise: (0,0,0),
        // (1,0,0), (0,1,0) gives (0,0,1), towards +z. Its length is twice the triangle's area.
        const Engine::Vector3 facing = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        // A sliver at a sphere's pole has no side to show.
        if (glm::length(facing) < 1e-6f) continue;
        // Only the sign matters, so the three normals are summed without averaging. Smooth shading
        // may tilt each of them, but their sum should still lean to the front side.
        if (glm::dot(facing, normals[a] + normals[b] + normals[c]) < 0.0f) ++wrong;
    }
    return wrong;
}

const std::filesystem::path kAssets = std::filesystem::path(NODRETH_SOURCE_DIR) / "assets";

// Covers the built-in shapes, then every mesh and model file under the assets folder, so a newly
// added asset is checked without being listed here.
TEST(Facing, EveryShapeMeshAndModelWindsItsFrontFacesOutward) {
    for (Engine::PrimitiveShape shape : {Engine::PrimitiveShape::Box, Engine::PrimitiveShape::Plane, Engine::PrimitiveShape::Cylinder,
                                         Engine::PrimitiveShape::Sphere, Engine::PrimitiveShape::Capsule})
        EXPECT_EQ(WrongWay(Engine::PrimitiveMesh(shape)), 0) << "shape " << static_cast<int>(shape);
    EXPECT_TRUE(Engine::PrimitiveMesh(Engine::PrimitiveShape::Plane).twoSided) << "a plane is a sheet seen from both sides";

    int meshes = 0, models = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        const std::filesystem::path& path = entry.path();
        std::string error;
        if (path.extension() == ".json") {
            std::ifstream in(path);
            // With exceptions off, text that does not parse yields a discarded value, which is not
            // an object and is skipped. The object test must come first, because value() throws on
            // anything else.
            const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
            if (!document.is_object() || document.value("type", "") != "Engine::Mesh") continue;
            Engine::Mesh mesh;
            ASSERT_TRUE(mesh.Read(document, error)) << path << ": " << error;
            // Two-sided meshes show either way round, so their winding is free; they still count
            // as found.
            if (!mesh.twoSided) {
                EXPECT_EQ(WrongWay(mesh), 0) << path;
            }
            ++meshes;
        } else if (path.extension() == ".glb" || path.extension() == ".gltf") {
            Engine::Model model;
            ASSERT_TRUE(model.LoadFile(path.string(), error)) << path << ": " << error;
            for (const Engine::ModelMesh& m : model.meshes)
                for (const Engine::ModelPart& part : m.parts)
                    if (!part.mesh->twoSided) {
                        EXPECT_EQ(WrongWay(*part.mesh), 0) << path << " mesh " << m.name;
                    }
            ++models;
        }
    }
    // The counts guard against a wrong path or a changed type name, with which the loop would
    // check nothing and pass.
    EXPECT_GT(meshes, 20) << "the level's walls, floors and ceilings";
    EXPECT_GT(models, 10);
}

// The flag is optional and defaults to false, and it must be a JSON boolean: the number 1 makes
// the whole read fail instead of counting as true.
TEST(Facing, AMeshFileMayMarkItselfTwoSidedAndNothingElse) {
    struct Case {
        const char* json;
        bool ok;
        bool twoSided;
    };
    const Case cases[] = {
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2]})", true, false},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2], "twoSided": true})", true, true},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2], "twoSided": 1})", false, false},
    };
    for (const Case& c : cases) {
        Engine::Mesh mesh;
        std::string error;
        EXPECT_EQ(mesh.Read(nlohmann::json::parse(c.json), error), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(mesh.twoSided, c.twoSided) << c.json;
        } else {
            // The message must name the offending key, so that the refusal is known to come from
            // the flag and not from the geometry.
            EXPECT_NE(error.find("twoSided"), std::string::npos) << error;
        }
    }
}

} // namespace
