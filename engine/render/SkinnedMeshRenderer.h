// A character's body (the monster, the deer). Drawn as its mesh in its bind
// pose: there is no skinning, but bounds and visibility are those of the body.
#pragma once

#include "engine/render/Renderer.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() { m_shape = PrimitiveShape::Capsule; }
};

} // namespace Engine
