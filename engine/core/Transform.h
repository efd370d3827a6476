// Position, rotation and scale of a scene object, relative to its parent.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Transform final : public Referable {
public:
    explicit Transform(SceneObject& object) : m_object(&object) { Touch(); }

    SceneObject& Object() const { return *m_object; }

    // ---- Hierarchy ---------------------------------------------------------
    Transform* Parent() const { return m_parent; }
    // Re-parents; with keepWorldPose the object stays where it is in the
    // world (its local pose is recomputed), otherwise the local pose is kept.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    size_t ChildCount() const { return m_children.size(); }
    Transform& GetChild(size_t index) const; // MissingReferenceError past the last child
    const std::vector<Transform*>& Children() const { return m_children; }
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by "Child/Grandchild" path, or an empty handle.
    Ref<Transform> Find(std::string_view path) const;
    size_t SiblingIndex() const;

    // ---- Local pose --------------------------------------------------------
    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Touch();
    }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = glm::normalize(q);
        Touch();
    }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return Math::EulerAngles(m_localRotation); }
    void SetLocalEulerAngles(Vector3 degrees) {
        m_localRotation = Math::Euler(degrees);
        Touch();
    }

    // ---- World pose --------------------------------------------------------
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Math::Euler(degrees)); }
    // World scale, ignoring any skew from rotated non-uniform parents.
    Vector3 LossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 Forward() const { return Rotation() * Math::Forward; }
    Vector3 Right() const { return Rotation() * Math::Right; }
    Vector3 Up() const { return Rotation() * Math::Up; }

    // ---- Conversions -------------------------------------------------------
    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const;      // position, rotation and scale
    Vector3 TransformDirection(Vector3 d) const;  // rotation only
    Vector3 TransformVector(Vector3 v) const;     // rotation and scale
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 InverseTransformDirection(Vector3 d) const;
    Vector3 InverseTransformVector(Vector3 v) const;

    // ---- Rotation helpers ----------------------------------------------------
    // Turns `degrees` about `axis` given in this transform's local axes.
    void Rotate(Vector3 axis, float degrees);
    // Turns `degrees` about `axis` given in world axes.
    void RotateWorld(Vector3 axis, float degrees);
    // Turns by Euler angles in local axes.
    void Rotate(Vector3 eulerDegrees) {
        m_localRotation = glm::normalize(m_localRotation * Math::Euler(eulerDegrees));
        Touch();
    }
    void LookAt(Vector3 worldPoint, Vector3 up = Math::Up);

    // ---- Change signal -------------------------------------------------------
    // A stamp that is different whenever the world pose may have changed since
    // it was last read: a setter here or on any ancestor, or a new parent.
    // Caches of anything computed from the world pose (bounds, matrices) keep
    // the stamp they were built at and compare. Never 0. Costs one step per
    // ancestor; nothing is pushed down to the children when a parent moves.
    uint64_t PoseVersion() const {
        uint64_t version = m_poseStamp;
        for (const Transform* t = m_parent; t; t = t->m_parent)
            if (t->m_poseStamp > version) version = t->m_poseStamp;
        return version;
    }

private:
    friend class SceneObject;
    friend class World;
    void DetachFromParent();
    // Stamps are drawn from one counter shared by all transforms, so a newer
    // stamp anywhere on the chain is larger than every older one: the largest
    // stamp along the chain changes whenever any link changes.
    void Touch() { m_poseStamp = NextPoseStamp(); }
    static uint64_t NextPoseStamp();

    SceneObject* m_object;
    Transform* m_parent = nullptr;
    uint64_t m_poseStamp = 0; // beside m_parent: PoseVersion() reads both up the chain
    std::vector<Transform*> m_children;
    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_localScale{1.0f};
};

} // namespace Engine
