/*
 * Turns the lens fields, the transform and the current screen size into view and projection
 * matrices, and uses them to take points from world to screen and back. Nothing is cached: the
 * matrices are rebuilt on each call, so a moved camera or resized screen shows at once. Enabling
 * and disabling register the camera with the world's RenderWorld, which Main() later asks for the
 * main one.
 */
#include "engine/render/Camera.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

NODRETH_COMPONENT(Engine::Camera) {
    type.Field("m_fieldOfView", &Engine::Camera::m_fieldOfView).Degrees().Between(1, 179);
    type.Field("m_nearClipPlane", &Engine::Camera::m_nearClipPlane).WorldUnits().AtLeast(0.0001);
    type.Field("m_farClipPlane", &Engine::Camera::m_farClipPlane).WorldUnits().AtLeast(0.0001);
    type.Field("m_backgroundColor", &Engine::Camera::m_backgroundColor);
}

namespace Engine {

Ref<Camera> Camera::Main() {
    World* world = World::Current();
    if (!world) return {};
    RenderWorld* render = world->FindService<RenderWorld>();
    return render ? render->MainCamera() : Ref<Camera>();
}

float Camera::Aspect() const {
    const Vector2 size = Input::ScreenSize();
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out: a scaled parent must not squash the view.
    return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Matrix4(1.0f), -t.Position());
}

Matrix4 Camera::ProjectionMatrix() const {
    const float fov = std::clamp(m_fieldOfView, 1.0f, 179.0f) * Math::Deg2Rad;
    const float nearPlane = std::max(m_nearClipPlane, 1e-4f);
    // Keeps far beyond near whatever the fields hold, since equal planes would divide by zero in
    // the projection: near 0.05 with far 0.01 gives 0.05005.
    const float farPlane = std::max(m_farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(fov, Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector2 size = Input::ScreenSize();
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix() * view;
    // A point on the camera plane has no projection; report it at the centre.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    // Brings -1..1 to 0..width: 0.5 on a screen 800 wide becomes 0.75 * 800 = 600.
    const float x = (clip.x / w * 0.5f + 0.5f) * size.x;
    const float y = (clip.y / w * 0.5f + 0.5f) * size.y;
    return {x, y, view.z};
}

ViewRay Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector2 size = Input::ScreenSize();
    const Vector2 ndc(screen.x / std::max(size.x, 1.0f) * 2.0f - 1.0f, screen.y / std::max(size.y, 1.0f) * 2.0f - 1.0f);
    const Matrix4 inverse = glm::inverse(ViewProjectionMatrix());
    Vector4 nearPoint = inverse * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farPoint = inverse * Vector4(ndc, 1.0f, 1.0f);
    // The inverse matrix leaves a homogeneous point; dividing by w gives the world position.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Vector3(nearPoint), Math::Normalized(Vector3(farPoint - nearPoint))};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const ViewRay ray = ScreenPointToRay(Vector2(screen));
    const Transform& t = GetTransform();
    // z is measured along the forward axis, not along the ray.
    const float along = glm::dot(ray.direction, t.Forward());
    // The ray starts on the near plane, so that depth is already covered. With z = 10, near 0.05
    // and a ray whose forward part is 0.5, the distance is 9.95 / 0.5 = 19.9.
    const float fromNear = glm::dot(ray.origin - t.Position(), t.Forward());
    return ray.At(along > 1e-6f ? (screen.z - fromNear) / along : 0.0f);
}

void Camera::OnEnabled() { GetWorld().Service<RenderWorld>().Add(*this); }

void Camera::OnDisabled() { GetWorld().Service<RenderWorld>().Remove(*this); }

} // namespace Engine
