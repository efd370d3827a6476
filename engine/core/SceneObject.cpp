/*
 * Keeps components in step with the active flags of their object and its ancestors. SetActive,
 * through Activate, and AttachComponent both lead to UpdateLive, which compares the state a
 * component should have with the state recorded on it and runs just the hooks that differ. While
 * the world suspends activation, flags still change but no hooks run from here.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Trace.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

#include <cassert>

namespace Engine {

SceneObject::SceneObject(Scene& scene, std::string name) : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

SceneObject::~SceneObject() = default;

World& SceneObject::GetWorld() const { return m_scene->GetWorld(); }

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->Parent())
        if (!t->Object().m_activeSelf) return false;
    return true;
}

std::string SceneObject::Path() const {
    std::string path = m_name;
    for (const Transform* t = m_transform.Parent(); t; t = t->Parent()) path = t->Object().Name() + "/" + path;
    return path;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Under a hidden parent both readings are false, so the flag changes but no component is
    // touched.
    const bool before = ActiveInHierarchy();
    m_activeSelf = active;
    // A scene being built is not shown or hidden yet.
    if (Trace::Enabled(GetWorld()) && !GetWorld().ActivationSuspended())
        Trace::Emit(GetWorld(), active ? "shown" : "hidden", {{"object", Path()}});
    const bool after = ActiveInHierarchy();
    if (before != after) Activate(after);
}

void SceneObject::Activate(bool becameActive) {
    if (GetWorld().ActivationSuspended()) return;
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < m_components.size(); ++i) {
        // This reference survives growth of the vector, which moves the owning pointers and not
        // the components.
        Component& c = *m_components[i];
        if (!becameActive) c.StopAllRoutines();
        UpdateLive(c);
    }
    // Children whose own flag is off were inactive before and stay so.
    const std::vector<Transform*> children = m_transform.Children();
    for (Transform* child : children) {
        SceneObject& o = child->Object();
        if (o.m_activeSelf && !o.m_destroying) o.Activate(becameActive);
    }
}

void SceneObject::UpdateLive(Component& c) {
    World& world = GetWorld();
    if (world.ActivationSuspended()) return;
    const bool active = ActiveInHierarchy() && !c.m_destroying;
    // Creation ignores the enabled flag. The mark is set before the hook, so a nested update
    // cannot run OnCreated twice.
    if (active && !c.m_created) {
        c.m_created = true;
        c.Guard("OnCreated", [&] { c.OnCreated(); });
    }
    // Worked out afresh, since OnCreated may have hidden the object or disabled the component.
    const bool live = c.m_enabled && !c.m_destroying && ActiveInHierarchy();
    if (live && !c.m_live) {
        c.m_live = true;
        world.AddToHookLists(c);
        c.Guard("OnEnabled", [&] { c.OnEnabled(); });
        // OnEnabled may have switched the component off again, in which case it is not queued.
        if (!c.m_started && c.m_live) world.QueueFirstFrame(c);
    } else if (!live && c.m_live) {
        c.m_live = false;
        world.RemoveFromHookLists(c);
        c.Guard("OnDisabled", [&] { c.OnDisabled(); });
        // Runs after OnDisabled, so subscriptions are still in place during that hook.
        c.LeaveSubscriptions();
    }
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component, const TypeInfo* type, uint8_t hooks) {
    Component& c = *component;
    c.m_object = this;
    // The template AddComponent passes no type, so the object's dynamic type is looked up.
    c.m_type = type ? type : TypeRegistry::Instance().Find(std::type_index(typeid(c)));
    c.m_hooks = hooks;
    m_components.push_back(std::move(component));
    UpdateLive(c);
    return c;
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    assert(type.create && type.category == TypeCategory::Component && "Adding an abstract or non-component type?");
    std::unique_ptr<Referable> made = type.create();
    auto* c = dynamic_cast<Component*>(made.get());
    assert(c && "Registered component type does not derive from Component?");
    // Both pointers name the same object, so one must let go before the other takes ownership.
    made.release();
    return AttachComponent(std::unique_ptr<Component>(c), &type, type.hookMask);
}

} // namespace Engine
