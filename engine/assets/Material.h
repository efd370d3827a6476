// How a surface looks: colour, picture, lit or unlit, glow. A small JSON asset
// that renderers share, or the same values set directly on a renderer.
//
//   { "type": "Engine::Material", "m_color": [r,g,b,a], "m_texture": "textures/wall.png",
//     "m_unlit": false, "m_emission": [r,g,b,a], "m_normalMap": "textures/wall_normal.png",
//     "m_tiling": [4, 4] }
//
// A glTF model's materials are of this type too, named as in the model.
#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Math.h"
#include "engine/assets/Texture.h"

namespace Engine {

class Material : public Asset {
public:
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};       // linear, multiplies the texture
    Ref<Texture> m_texture;                       // unset: plain colour
    bool m_unlit = false;                         // unlit ignores lights, fog still applies
    Color m_emission{0.0f, 0.0f, 0.0f, 1.0f};     // added after lighting; glows in the dark
    Ref<Texture> m_normalMap;                     // unset: the mesh's own normals
    Vector2 m_tiling{1.0f, 1.0f};                 // repeats of the pictures across the mesh's uvs
    std::string m_name;                           // a model's material name ("DeerEvil"); empty for JSON ones
};

// The values a renderer draws with, whether they came from a Material or
// from the renderer's own fields.
struct SurfaceLook {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    const Texture* texture = nullptr; // may be null
    const Texture* normalMap = nullptr; // may be null
    Vector2 tiling{1.0f, 1.0f};
    bool unlit = false;
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace Engine
