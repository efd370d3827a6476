/*
 * Fills a triangle mesh from JSON and checks that its lists agree with each other. Reading parses
 * each list by itself and then hands the whole mesh to the validation, which the glTF loader also
 * calls on meshes it fills directly. A failure returns false with the reason in `error`, and the
 * lists then hold whatever was read up to that point.
 */
#include "engine/assets/Mesh.h"

#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

NODRETH_ASSET(Engine::Mesh) {}

namespace Engine {

namespace {
// N is the count of numbers per entry and must not exceed the components of V, since `v[c]` is
// written for each c below N. A missing key is no error: it leaves the list empty and returns
// true.
template <int N, class V>
bool ReadVectors(const nlohmann::json& document, const char* key, std::vector<V>& out, std::string& error) {
    out.clear();
    if (!document.contains(key)) return true;
    const auto& list = document[key];
    if (!list.is_array()) {
        error = std::string("'") + key + "' must be a list";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        if (!item.is_array() || item.size() != N) {
            error = std::string("'") + key + "'[" + std::to_string(i) + "] must be a list of " + std::to_string(N) + " numbers";
            return false;
        }
        V v{};
        for (int c = 0; c < N; ++c) {
            if (!item[static_cast<size_t>(c)].is_number()) {
                error = std::string("'") + key + "'[" + std::to_string(i) + "] must hold numbers";
                return false;
            }
            v[c] = item[static_cast<size_t>(c)].template get<float>();
        }
        out.push_back(v);
    }
    return true;
}
} // namespace

bool Mesh::Read(const nlohmann::json& document, std::string& error) {
    if (!ReadVectors<3>(document, "vertices", vertices, error)) return false;
    if (!ReadVectors<3>(document, "normals", normals, error)) return false;
    if (!ReadVectors<2>(document, "uvs", uvs, error)) return false;
    twoSided = false;
    if (document.contains("twoSided")) {
        if (!document["twoSided"].is_boolean()) {
            error = "'twoSided' must be true or false";
            return false;
        }
        twoSided = document["twoSided"].get<bool>();
    }
    indices.clear();
    if (document.contains("indices")) {
        const auto& list = document["indices"];
        if (!list.is_array()) {
            error = "'indices' must be a list";
            return false;
        }
        for (const auto& i : list) {
            if (!i.is_number_unsigned()) {
                error = "'indices' must hold whole numbers of 0 or more";
                return false;
            }
            indices.push_back(i.get<uint32_t>());
        }
    }
    // Comes last because the checks compare the lists with each other, so all of them must be in
    // place first.
    return Validate(error);
}

bool Mesh::Validate(std::string& error) const {
    if (indices.size() % 3 != 0) {
        error = "'indices' must hold three indices per triangle";
        return false;
    }
    // With 4 vertices the highest index accepted is 3. A mesh with no vertices passes only if it
    // has no indices either.
    for (uint32_t i : indices) {
        if (i >= vertices.size()) {
            error = "index " + std::to_string(i) + " is past the " + std::to_string(vertices.size()) + " vertices";
            return false;
        }
    }
    if (!normals.empty() && normals.size() != vertices.size()) {
        error = "'normals' must have one entry per vertex";
        return false;
    }
    if (!uvs.empty() && uvs.size() != vertices.size()) {
        error = "'uvs' must have one entry per vertex";
        return false;
    }
    // Joints without weights, or the reverse, fail on the first comparison; both empty means the
    // mesh is not skinned.
    if (joints.size() != weights.size() || (!joints.empty() && joints.size() != vertices.size())) {
        error = "joints and weights must both have one entry per vertex";
        return false;
    }
    if (!tangents.empty() && tangents.size() != vertices.size()) {
        error = "tangents must have one entry per vertex";
        return false;
    }
    return true;
}

std::pair<Vector3, Vector3> Mesh::Bounds() const {
    if (vertices.empty()) return {Vector3(0.0f), Vector3(0.0f)};
    // Starting from a real vertex keeps the origin out of the box: x values of 2 and 5 give 2 to
    // 5, not 0 to 5.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo, hi};
}

} // namespace Engine
