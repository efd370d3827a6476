/*
 * Keeps the lists of what can be seen and tells objects when cameras start or stop seeing them.
 * UpdateVisibility tests the renderers' bounds against the enabled cameras' frustums and stores
 * the flips in m_changes, to which Remove also adds. Deliver calls the handlers only after the
 * renderer list has been walked, since they may change it.
 */
#include "engine/render/RenderWorld.h"

#include "engine/render/Bounds.h"

namespace Engine {

Ref<Camera> RenderWorld::MainCamera() const {
    for (Camera* camera : m_cameras)
        if (camera->Object().CompareTag("MainCamera")) return Ref<Camera>(camera);
    return {};
}

void RenderWorld::Add(Renderer& renderer) {
    renderer.m_slot = static_cast<int>(m_renderers.size());
    m_renderers.push_back(&renderer);
}

// The last renderer takes the freed place: removing slot 1 of four moves the one in slot 3 to 1. A
// second call finds -1 and does nothing.
void RenderWorld::Remove(Renderer& renderer) {
    if (renderer.m_slot < 0) return;
    const auto slot = static_cast<size_t>(renderer.m_slot);
    m_renderers[slot] = m_renderers.back();
    m_renderers[slot]->m_slot = static_cast<int>(slot);
    m_renderers.pop_back();
    // Must follow the swap, because a renderer in the last slot has just been given its own slot
    // again.
    renderer.m_slot = -1;
    if (renderer.m_visible) {
        renderer.m_visible = false;
        m_changes.push_back({Ref<SceneObject>(renderer.Object()), false});
    }
}

void RenderWorld::UpdateVisibility() {
    std::vector<Frustum>& frustums = m_frustums;
    frustums.clear();
    for (const Camera* camera : m_cameras) frustums.emplace_back(camera->ViewProjectionMatrix());

    for (Renderer* renderer : m_renderers) {
        bool visible = false;
        if (!frustums.empty()) {
            const Bounds& bounds = renderer->CurrentWorldBounds();
            for (const Frustum& f : frustums)
                if (f.Intersects(bounds)) {
                    visible = true;
                    break;
                }
        }
        if (visible == renderer->m_visible) continue;
        renderer->m_visible = visible;
        m_changes.push_back({Ref<SceneObject>(renderer->Object()), visible});
    }
    if (m_changes.empty()) return;

    // Handlers may enable, disable or destroy renderers: work on our own list.
    // A delivery inside a delivery (a handler stepping the world) gets its own list.
    std::vector<Change> changes;
    // The two swaps leave m_changes empty, so what handlers add waits for the next pass.
    changes.swap(m_delivering);
    changes.swap(m_changes);
    for (const Change& change : changes) Deliver(change);
    changes.clear();
    if (m_delivering.empty()) m_delivering.swap(changes);
}

void RenderWorld::Deliver(const Change& change) {
    SceneObject* object = change.object.TryGet();
    if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) return;
    // Handlers may add or destroy components, so the loop runs over its own list of refs.
    std::vector<Ref<Component>> components;
    components.reserve(object->Components().size());
    for (const auto& c : object->Components()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components) {
        Component* c = ref.TryGet();
        if (!c) continue;
        if (change.visible)
            c->Guard("OnBecameVisible", [c] { c->OnBecameVisible(); });
        else
            c->Guard("OnBecameInvisible", [c] { c->OnBecameInvisible(); });
    }
}

} // namespace Engine
