// Draws a built-in shape or a mesh asset on its object.
#pragma once

#include "engine/render/Renderer.h"

namespace Engine {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
};

} // namespace Engine
