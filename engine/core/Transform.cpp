/*
 * Keeps a tree of local poses and works out world poses on request by recursing up the parents, so
 * an ancestor's move shows at the next read and deeper objects cost more. World setters convert
 * into the parent's space, store a local value and call Touch. Each link is held twice, as
 * m_parent and as an entry in the parent's m_children, and the two must change together.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <atomic>
#include <cassert>

namespace Engine {

uint64_t Transform::NextPoseStamp() {
    // Gameplay is single-threaded, but a loader may build objects elsewhere;
    // 64 bits never wrap in a game's lifetime.
    static std::atomic<uint64_t> counter{0};
    // Relaxed order is enough because only distinct values matter. The first stamp is 1, so 0 is
    // never handed out.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Transform& Transform::GetChild(size_t index) const {
    // Designer data reaches here (a joystick whose background lost its
    // knob): a missing reference the callback guard reports, where an
    // assert would vanish from a release build and leave a wild read.
    if (index >= m_children.size())
        throw MissingReferenceError("missing reference: object '" + Object().Path() + "' has no child " + std::to_string(index) +
                                    " (it has " + (m_children.empty() ? std::string("none") : std::to_string(m_children.size())) +
                                    ")");
    return *m_children[index];
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

// The walk starts at this object, so it counts as its own child; the assert in SetParent relies on
// that to catch self-parenting.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

size_t Transform::SiblingIndex() const {
    if (!m_parent) return 0;
    const auto& siblings = m_parent->m_children;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Takes the first child that matches each name and never backtracks: with two children "A" where
// only the second has a "B", "A/B" finds nothing. An empty path returns this transform.
Ref<Transform> Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (child->Object().Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return {};
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return Ref<Transform>(const_cast<Transform*>(current));
}

// Leaves the local pose and the active state alone; SetParent handles both around this call.
void Transform::DetachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
    Touch();
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == m_parent) return;
    assert((!parent || !parent->IsChildOf(*this)) && "Parenting an object under its own child?");
    // These reads walk m_parent, so they must come before the detach; afterwards they would
    // describe the new chain.
    const bool wasActive = m_object->ActiveInHierarchy();
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    DetachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    Touch(); // the world pose now hangs from another chain, even when kept
    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3(1.0f);
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0 the world value is kept as it is.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
    }
    const bool isActive = m_object->ActiveInHierarchy();
    // Runs only when the move flips the effective state, as when an active object goes under an
    // inactive parent.
    if (wasActive != isActive) m_object->Activate(isActive);
}

Matrix4 Transform::LocalToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation, the same order as
    // TransformPoint.
    Matrix4 local = glm::translate(Matrix4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1.0f), m_localScale);
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::Rotation() const {
    return m_parent ? glm::normalize(m_parent->Rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(Quaternion q) {
    q = glm::normalize(q);
    // Solves parent * local = q for local: with the parent at 90 degrees and q at 120 about the
    // same axis, local is 30.
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->Rotation()) * q) : q;
    Touch();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies per axis and ignores rotation, so it is inexact when a rotated child sits under a
// parent with uneven scale.
Vector3 Transform::LossyScale() const { return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale; }

Vector3 Transform::TransformPoint(Vector3 p) const {
    // With scale 2, position 10 and no rotation, 3 becomes 16 in the parent's space, and the
    // parent carries it on from there.
    Vector3 local = m_localPosition + m_localRotation * (m_localScale * p);
    return m_parent ? m_parent->TransformPoint(local) : local;
}

Vector3 Transform::TransformDirection(Vector3 d) const { return Rotation() * d; }

Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 local = m_localRotation * (m_localScale * v);
    return m_parent ? m_parent->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Ancestors are undone first, from the root down, then this transform's own steps in reverse:
    // 16 - 10 = 6, and 6 / 2 = 3.
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(p) : p;
    const Vector3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

Vector3 Transform::InverseTransformDirection(Vector3 d) const { return glm::inverse(Rotation()) * d; }

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    const Vector3 inParent = m_parent ? m_parent->InverseTransformVector(v) : v;
    const Vector3 unrotated = glm::inverse(m_localRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

void Transform::Rotate(Vector3 axis, float degrees) {
    // Multiplying on the right turns about the object's own axis; RotateWorld multiplies on the
    // left, so its axis is in world space.
    m_localRotation = glm::normalize(m_localRotation * Math::AngleAxis(degrees, axis));
    Touch();
}

void Transform::RotateWorld(Vector3 axis, float degrees) {
    SetRotation(Math::AngleAxis(degrees, axis) * Rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) { SetRotation(Math::LookRotation(worldPoint - Position(), up)); }

} // namespace Engine
