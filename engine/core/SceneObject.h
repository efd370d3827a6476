// A scene object: name, tag, layer, active flag, a transform and components.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;
class Scene;
class World;
struct TypeInfo;

class SceneObject final : public Referable {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    // Shows or hides this object and its children; components follow (see Component.h).
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroying; }

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    Scene& GetScene() const { return *m_scene; }
    World& GetWorld() const;
    // "Parent/Child/Me": unique enough for logs and the trace.
    std::string Path() const;

    // ---- Components ------------------------------------------------------
    template <class T, class... A>
    T& AddComponent(A&&... args);
    // Adds a registered type by its TypeInfo; asserts it is a concrete component.
    Component& AddComponent(const TypeInfo& type);
    // Adds an already built component (the scene loader sets fields first).
    Component& AttachComponent(std::unique_ptr<Component> component, const TypeInfo* type, uint8_t hooks);

    // The first component that is a T (a class or an interface it implements).
    template <class T>
    Ref<T> GetComponent() const;
    // The same lookup under the name engine code has always used.
    template <class T>
    Ref<T> FindComponent() const { return GetComponent<T>(); }
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    // Searches this object, then its descendants depth-first.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    friend class Transform;

    void Activate(bool becameActive);
    void ComponentBecameLive(Component& c);
    void ComponentLeftLive(Component& c);
    void UpdateLive(Component& c);
    template <class T>
    void CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const;

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroying = false;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace Engine

#include "engine/core/Component.h"

namespace Engine {

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component), nullptr, HookMaskOf<T>());
    return ref;
}

template <class T>
Ref<T> SceneObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (c->m_destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t, c->Life());
    }
    return {};
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : m_components) {
        if (c->m_destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t, c->Life());
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : m_components) {
        if (c->m_destroying) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.emplace_back(t, c->Life());
            if (firstOnly) return;
        }
    }
    for (Transform* child : m_transform.Children()) {
        child->Object().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? Ref<T>() : out.front();
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

} // namespace Engine
