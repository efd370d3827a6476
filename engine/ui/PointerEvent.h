// What a pointer notification carries to the components of a UI element.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class SceneObject;

struct PointerEvent {
    int pointerId = 0;              // 0 is the mouse; each finger keeps its own id while down
    Vector2 position{0.0f};         // screen pixels, origin bottom left, y up
    Vector2 pressPosition{0.0f};    // where this pointer went down
    Vector2 delta{0.0f};            // pixels moved since the previous notice of this pointer
    // The camera that drew the pressed element. Only overlay canvases exist,
    // and they are drawn by no camera, so this is always empty.
    Ref<Referable> pressEventCamera;
    Ref<SceneObject> pointerPress;  // the element that received the down
    Ref<SceneObject> hit;           // the topmost element under the pointer when it went down
};

} // namespace Engine
