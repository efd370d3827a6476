// A perspective camera: what the player sees, and what renderers must be in
// front of to be visible. The main camera is the enabled camera whose object
// is tagged "MainCamera". Camera space: x right, y up, z forward (left-handed).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

// A half-line from a screen point into the scene; direction is a unit vector.
struct ViewRay {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
    Vector3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float m_fieldOfView = 60.0f;   // degrees, vertical, 1..179
    float m_nearClipPlane = 0.05f; // units, > 0
    float m_farClipPlane = 100.0f; // units, > near
    Color m_backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    // The enabled camera tagged "MainCamera" in the running world (the first
    // enabled when there are several); unset when there is none.
    static Ref<Camera> Main();

    // Width over height of the screen (Input::ScreenSize()).
    float Aspect() const;
    Matrix4 ViewMatrix() const;       // world to camera space
    Matrix4 ProjectionMatrix() const; // camera space to clip space, depth -1..1
    Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // Screen pixels (origin bottom left, y up) and, in z, the distance in
    // front of the camera along its forward axis (negative: behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The ray from the near plane through a screen pixel.
    ViewRay ScreenPointToRay(Vector2 screen) const;
    // The world point at screen (x, y) and z units in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace Engine
