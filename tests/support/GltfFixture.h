// A small glTF written in code: tests build the model they need (or spoil
// one part of it) instead of carrying binary fixtures.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Testing {

// Gathers a glTF document as JSON in doc and its numbers as raw bytes in bin, then packs both into
// one GLB. Accessor and Node append an entry and return its index, and meshes, skins, animations,
// Child and Root refer to entries by those indices. Both members are public, so a test can change
// a part before Glb or Write serialises the current state. Figure builds a ready model through the
// same calls.
class GltfFixture {
public:
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", nlohmann::json::array()}}}}};
    std::vector<uint8_t> bin;

    // An accessor over `values` (floats, or whole numbers of `componentType`).
    int Accessor(const std::vector<float>& values, const char* type, int componentType = 5126) {
        while (bin.size() % 4) bin.push_back(0);
        // Taken after the padding, so the view starts on a 4-byte boundary and the filler belongs
        // to no view. After 3 single-byte values, the next accessor starts at 4, not 3.
        const size_t offset = bin.size();
        for (float v : values) {
            if (componentType == 5126) Append(&v, 4);
            else if (componentType == 5125) { uint32_t u = static_cast<uint32_t>(v); Append(&u, 4); }
            else if (componentType == 5123) { uint16_t u = static_cast<uint16_t>(v); Append(&u, 2); }
            else { uint8_t u = static_cast<uint8_t>(v); Append(&u, 1); }
        }
        // The width turns a flat list into an element count. A type not named here counts as 16
        // wide, as MAT4 is: 32 floats make 2 matrices.
        const int width = std::string(type) == "SCALAR" ? 1 : std::string(type) == "VEC2" ? 2 : std::string(type) == "VEC3" ? 3
                        : std::string(type) == "VEC4" ? 4 : 16;
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bin.size() - offset}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", componentType},
                                    {"count", values.size() / static_cast<size_t>(width)}, {"type", type}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    int Node(const std::string& name, nlohmann::json extra = nlohmann::json::object()) {
        // Set last, so it replaces a "name" already in extra.
        extra["name"] = name;
        doc["nodes"].push_back(extra);
        return static_cast<int>(doc["nodes"].size()) - 1;
    }
    // The parent must be an index from Node: indexing a JSON array past its end grows it with
    // nulls instead of failing.
    void Child(int parent, int child) { doc["nodes"][static_cast<size_t>(parent)]["children"].push_back(child); }
    void Root(int node) { doc["scenes"][0]["nodes"].push_back(node); }

    std::vector<uint8_t> Glb() const {
        // Works on a copy, so doc never gains the buffer entry and the fixture can be extended and
        // packed again.
        nlohmann::json d = doc;
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = d.dump();
        while (json.size() % 4) json.push_back(' ');
        std::vector<uint8_t> b = bin;
        while (b.size() % 4) b.push_back(0);
        std::vector<uint8_t> out;
        // Writes the low byte first whatever the host's byte order, as GLB requires.
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        // Total size: the 12-byte header, then an 8-byte header before each padded chunk. With 100
        // bytes of JSON and 36 of data it is 164.
        u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + b.size()));
        u32(static_cast<uint32_t>(json.size()));
        out.insert(out.end(), {'J', 'S', 'O', 'N'});
        out.insert(out.end(), json.begin(), json.end());
        u32(static_cast<uint32_t>(b.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    void Write(const std::string& file) const {
        const auto bytes = Glb();
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // Write returns. A failed open is not reported.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A standing figure: Armature > Hips > Head, and a Body quad skinned to
    // Hips (bottom) and Head (top). Clip "walk" moves Hips forward 1 unit in
    // 1 s (and bobs it); clip "nod" turns Head by steps.
    static GltfFixture Figure() {
        GltfFixture g;
        const int armature = g.Node("Armature");
        const int hips = g.Node("Hips", {{"translation", {0.0, 1.0, 0.0}}});
        const int head = g.Node("Head", {{"translation", {0.0, 0.5, 0.0}}});
        // Mesh 0 and skin 0 don't exist yet; the numbers hold because each is the first one pushed
        // below.
        const int body = g.Node("Body", {{"mesh", 0}, {"skin", 0}});
        g.Root(armature);
        g.Child(armature, hips);
        g.Child(hips, head);
        g.Child(armature, body);
        const int pos = g.Accessor({-0.2f, 1.0f, 0.0f, 0.2f, 1.0f, 0.0f, 0.2f, 1.5f, 0.0f, -0.2f, 1.5f, 0.0f}, "VEC3");
        const int nrm = g.Accessor({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
        const int uv = g.Accessor({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
        // These index the skin's joints list, not the nodes: 0 is Hips and 1 is Head.
        const int joints = g.Accessor({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 5121);
        // The last corner, top left, is split evenly between Head and Hips, so it tests blending.
        const int weights = g.Accessor({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4");
        const int idx = g.Accessor({0, 1, 2, 0, 2, 3}, "SCALAR", 5123);
        g.doc["meshes"].push_back({{"name", "Body"},
                                   {"primitives", {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv},
                                                                    {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                                                    {"indices", idx}, {"material", 0}}}}});
        g.doc["materials"].push_back({{"name", "Skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.2, 0.2, 1.0}}}},
                                      {"emissiveFactor", {0.1, 0.0, 0.0}}});
        // Inverse bind: joints sit at world (0,1,0) and (0,1.5,0).
        const int ibm = g.Accessor({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1}, "MAT4");
        g.doc["skins"].push_back({{"joints", {hips, head}}, {"inverseBindMatrices", ibm}});
        const int t = g.Accessor({0.0f, 0.5f, 1.0f}, "SCALAR");
        // Keys replace the node's translation rather than add to it, so y keeps the rest height of
        // 1 and peaks at 1.1, while z runs from 0 to 1.
        const int walk = g.Accessor({0, 1, 0, 0, 1.1f, 0.5f, 0, 1, 1}, "VEC3");
        const int t2 = g.Accessor({0.0f, 0.5f}, "SCALAR");
        const float s = 0.70710678f;
        // Quaternions in x, y, z, w order: no turn, then 90 degrees about x, since s is the sine
        // and cosine of 45. STEP holds the first until 0.5 s.
        const int nod = g.Accessor({0, 0, 0, 1, s, 0, 0, s}, "VEC4");
        g.doc["animations"].push_back({{"name", "walk"},
                                       {"samplers", {{{"input", t}, {"output", walk}, {"interpolation", "LINEAR"}}}},
                                       {"channels", {{{"sampler", 0}, {"target", {{"node", hips}, {"path", "translation"}}}}}}});
        g.doc["animations"].push_back({{"name", "nod"},
                                       {"samplers", {{{"input", t2}, {"output", nod}, {"interpolation", "STEP"}}}},
                                       {"channels", {{{"sampler", 0}, {"target", {{"node", head}, {"path", "rotation"}}}}}}});
        return g;
    }

private:
    void Append(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bin.insert(bin.end(), b, b + n);
    }
};

} // namespace Testing
