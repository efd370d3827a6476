#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cassert>

namespace Engine {

namespace {
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
// The world whose frame is running: what its components ask of "the"
// world (the clock, the input queue) is its own, whichever world is newest.
World* g_stepping = nullptr;
} // namespace

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : m_objects)
        if (!o->GetTransform().Parent() && !o->IsDestroyed()) roots.push_back(o.get());
    return roots;
}

World::World() {
    m_persistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad", true);
    LiveWorlds().push_back(this);
}

World::~World() {
    // Components are disabled first so that they unsubscribe from class-wide
    // events, which outlive the world.
    while (!m_scenes.empty()) UnloadScene(*m_scenes.back());
    UnloadScene(*m_persistent);
    m_scheduler.StopEverything();
    m_services.clear();
    auto& worlds = LiveWorlds();
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
}

World* World::Current() {
    if (g_stepping) return g_stepping;
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World& World::Get() {
    World* w = Current();
    assert(w && "No world is running?");
    return *w;
}

// ---- Scenes and objects -------------------------------------------------------

Scene& World::CreateScene(std::string name) {
    m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name), false));
    m_active = m_scenes.back().get();
    return *m_active;
}

Scene& World::AddScene(std::unique_ptr<Scene> scene) {
    assert(&scene->GetWorld() == this && !scene->IsPersistent() && "Scene of another world?");
    m_scenes.push_back(std::move(scene));
    m_active = m_scenes.back().get();
    return *m_active;
}

Scene& World::ActiveScene() {
    if (m_active) return *m_active;
    if (!m_scenes.empty()) return *m_scenes.back();
    return CreateScene("Untitled");
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) out.push_back(s.get());
    out.push_back(m_persistent.get());
    return out;
}

Ref<Scene> World::FindScene(std::string_view name) const {
    for (const auto& s : m_scenes)
        if (s->Name() == name) return Ref<Scene>(s.get());
    return {};
}

void World::UnloadScene(Scene& scene) {
    // Everything in the scene is disabled before anything goes, so that
    // components unsubscribing from each other find each other still there.
    const std::vector<SceneObject*> roots = scene.RootObjects();
    for (size_t i = 0; i < scene.m_objects.size(); ++i)
        if (scene.m_objects[i]->IsAlive()) DisableForDestruction(*scene.m_objects[i]);
    DestroyNow(roots);
    // Objects already queued for destruction go too.
    for (;;) {
        SceneObject* last = nullptr;
        for (auto it = scene.m_objects.rbegin(); it != scene.m_objects.rend() && !last; ++it)
            if ((*it)->IsAlive()) last = it->get();
        if (!last) break;
        DestroyNow(last->GetTransform().Root().Object());
    }
    // The scene may go now: its dead objects must not wait for a later sweep.
    SweepDestroyed();
    ForEachService([&](WorldService& s) { s.SceneUnloaded(scene); });
    if (scene.IsPersistent()) return;
    if (m_active == &scene) m_active = nullptr;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it != m_scenes.end()) m_scenes.erase(it);
    if (!m_active && !m_scenes.empty()) m_active = m_scenes.back().get();
}

void World::NotifySceneLoaded(Scene& scene) {
    ForEachService([&](WorldService& s) { s.SceneLoaded(scene); });
}

SceneObject& World::CreateObject(std::string name, Transform* parent, Scene* scene) {
    Scene& target = parent ? parent->Object().GetScene() : (scene ? *scene : ActiveScene());
    target.m_objects.push_back(std::make_unique<SceneObject>(target, std::move(name)));
    SceneObject& o = *target.m_objects.back();
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

void World::Destroy(SceneObject& object) {
    if (object.m_destroying) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_destroying = true;
        for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->Object());
    }
    m_pendingObjectDestroy.push_back({&object, object.Life()});
    if (!m_inFrame) FlushDestroyed();
}

void World::Destroy(Component& component) {
    if (component.m_destroying) return;
    component.m_destroying = true;
    m_pendingComponentDestroy.push_back(&component);
    if (!m_inFrame) FlushDestroyed();
}

void World::KeepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root().Object();
    Scene& from = root.GetScene();
    if (from.IsPersistent()) return;
    std::vector<SceneObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->GetTransform().Children()) subtree.push_back(&child->Object());
    // One pass over the scene, keeping both lists in creation order: finding
    // and erasing each object on its own made a large subtree quadratic.
    for (SceneObject* o : subtree) o->m_scene = m_persistent.get();
    auto& objects = from.m_objects;
    size_t keep = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->m_scene != &from) {
            m_persistent->m_objects.push_back(std::move(objects[i]));
            continue;
        }
        if (keep != i) objects[keep] = std::move(objects[i]);
        ++keep;
    }
    objects.resize(keep);
}

Ref<SceneObject> World::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.CompareTag(tag) && o.ActiveInHierarchy()) found = &o;
    });
    return found;
}

Ref<SceneObject> World::FindByName(std::string_view name) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
    });
    return found;
}

void World::ResumeActivation(Scene& scene) {
    if (m_activationSuspended > 0) --m_activationSuspended;
    if (m_activationSuspended > 0) return;
    for (SceneObject* root : scene.RootObjects())
        if (root->ActiveInHierarchy()) root->Activate(true);
}

void World::DisableForDestruction(SceneObject& object) {
    object.m_destroying = true;
    // Index loop: a hook may add components while we walk.
    for (size_t i = 0; i < object.m_components.size(); ++i) {
        Component& c = *object.m_components[i];
        c.m_destroying = true;
        c.StopAllRoutines();
        object.UpdateLive(c);
    }
}

void World::DestroyNow(SceneObject& object) { DestroyNow(std::vector<SceneObject*>{&object}); }

void World::DestroyNow(const std::vector<SceneObject*>& roots) {
    // Parents before children.
    std::vector<SceneObject*> subtree = roots;
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->GetTransform().Children()) subtree.push_back(&child->Object());
    // Three passes, so that every handle between the doomed objects still
    // works while they unsubscribe (OnDisabled) and say goodbye (OnDestroyed),
    // whatever order they go in.
    for (SceneObject* o : subtree) DisableForDestruction(*o);
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            if (c.m_created) c.Guard("OnDestroyed", [&] { c.OnDestroyed(); });
        }
    for (SceneObject* o : subtree) {
        for (const auto& c : o->m_components) {
            c->MarkDead();
            LeaveFirstFrameQueue(*c);
        }
        o->MarkDead();
        o->GetTransform().MarkDead();
    }
    for (SceneObject* root : roots) root->GetTransform().DetachFromParent();
    // Children go before their parents.
    m_awaitingSweep.insert(m_awaitingSweep.end(), subtree.rbegin(), subtree.rend());
    if (m_sweepHeld == 0) SweepDestroyed();
}

void World::SweepDestroyed() {
    if (m_awaitingSweep.empty()) return;
    std::vector<SceneObject*> doomed;
    doomed.swap(m_awaitingSweep);
    std::vector<Scene*> scenes;
    for (SceneObject* o : doomed)
        if (std::find(scenes.begin(), scenes.end(), o->m_scene) == scenes.end()) scenes.push_back(o->m_scene);
    // One pass per scene, keeping creation order.
    std::vector<std::unique_ptr<SceneObject>> dead;
    dead.reserve(doomed.size());
    for (Scene* scene : scenes) {
        auto& objects = scene->m_objects;
        size_t keep = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->IsAlive()) {
                dead.push_back(std::move(objects[i]));
                continue;
            }
            if (keep != i) objects[keep] = std::move(objects[i]);
            ++keep;
        }
        objects.resize(keep);
    }
    // With every children list emptied first, no object reaches another as
    // it goes. Latest created first, as children go before their parents.
    for (const auto& o : dead) o->GetTransform().m_children.clear();
    while (!dead.empty()) dead.pop_back();
}

void World::FlushDestroyed() {
    ++m_sweepHeld;
    while (!m_pendingComponentDestroy.empty() || !m_pendingObjectDestroy.empty()) {
        std::vector<Component*> components;
        components.swap(m_pendingComponentDestroy);
        for (Component* c : components) {
            SceneObject& o = c->Object();
            if (o.m_destroying) continue; // goes with its object
            c->StopAllRoutines();
            o.UpdateLive(*c);
            if (c->m_created) c->Guard("OnDestroyed", [&] { c->OnDestroyed(); });
            LeaveFirstFrameQueue(*c);
            auto& list = o.m_components;
            list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }));
        }
        std::vector<PendingObject> objects;
        objects.swap(m_pendingObjectDestroy);
        // A parent destroyed in the same batch has already taken it.
        for (const PendingObject& pending : objects)
            if (pending.life->alive) DestroyNow(*pending.object);
    }
    if (--m_sweepHeld == 0) SweepDestroyed();
}

// ---- Hook lists -----------------------------------------------------------------

void World::AddToHookLists(Component& c) {
    const std::type_info& type = typeid(c);
    for (int list = 0; list < kHookLists; ++list) {
        if (!(c.m_hooks & (1 << list))) continue;
        auto& buckets = m_hookLists[list];
        size_t b = 0;
        while (b < buckets.size() && *buckets[b].type != type) ++b;
        if (b == buckets.size()) buckets.push_back({&type, {}, 0});
        auto& items = buckets[b].items;
        c.m_hookBucket[list] = static_cast<int32_t>(b);
        c.m_hookIndex[list] = static_cast<int32_t>(items.size());
        items.push_back(&c);
        if (!c.m_started) ++buckets[b].irregular;
    }
}

void World::RemoveFromHookLists(Component& c) {
    for (int list = 0; list < kHookLists; ++list) {
        const int32_t index = c.m_hookIndex[list];
        if (index < 0) continue;
        HookBucket& bucket = m_hookLists[list][static_cast<size_t>(c.m_hookBucket[list])];
        bucket.items[static_cast<size_t>(index)] = nullptr;
        if (c.m_started) ++bucket.irregular; // else it already counted as not started
        c.m_hookIndex[list] = -1;
        c.m_hookBucket[list] = -1;
        m_hookListDirty[list] = true;
    }
}

void World::CompactHookLists() {
    for (int list = 0; list < kHookLists; ++list) {
        if (!m_hookListDirty[list]) continue;
        // Buckets stay (even empty) so that their order and indices hold.
        for (HookBucket& bucket : m_hookLists[list]) {
            auto& v = bucket.items;
            size_t keep = 0;
            bucket.irregular = 0;
            for (Component* c : v) {
                if (!c) continue;
                c->m_hookIndex[list] = static_cast<int32_t>(keep);
                v[keep++] = c;
                if (!c->m_started) ++bucket.irregular;
            }
            v.resize(keep);
        }
        m_hookListDirty[list] = false;
    }
}

void World::QueueFirstFrame(Component& c) {
    if (c.m_firstFrameSlot >= 0) return;
    c.m_firstFrameSlot = static_cast<int32_t>(m_firstFrame.size());
    m_firstFrame.push_back(&c);
}

// Each component knows its slot: a scene just loaded queues thousands, and
// finding one by walking the queue made destroying many of them quadratic.
void World::LeaveFirstFrameQueue(Component& c) {
    if (c.m_firstFrameSlot < 0) return;
    m_firstFrame[static_cast<size_t>(c.m_firstFrameSlot)] = nullptr;
    c.m_firstFrameSlot = -1;
}

void World::RunFirstFrameNow(Component& c) {
    if (c.m_firstFrameSlot < 0 || !c.m_live || c.m_started) return;
    LeaveFirstFrameQueue(c);
    c.m_started = true;
    for (int list = 0; list < kHookLists; ++list)
        if (c.m_hookIndex[list] >= 0) --m_hookLists[list][static_cast<size_t>(c.m_hookBucket[list])].irregular;
    c.Guard("OnFirstFrame", [&c] { c.OnFirstFrame(); });
}

void World::RunFirstFramesQueuedSince(size_t mark) {
    // By index: a first frame may enable more components, which queue behind.
    for (size_t i = mark; i < m_firstFrame.size(); ++i)
        if (Component* c = m_firstFrame[i]) RunFirstFrameNow(*c);
}

void World::RunFirstFrames() {
    // Those queued by these hooks wait for the next frame. The queue is not
    // swapped out: a hook that destroys a queued component (an unload) takes
    // it out of this very list.
    const size_t due = m_firstFrame.size();
    if (due == 0) return;
    for (size_t i = 0; i < due; ++i) {
        Component* c = m_firstFrame[i];
        if (!c) continue;
        LeaveFirstFrameQueue(*c);
        if (!c->m_live || c->m_started) continue;
        c->m_started = true;
        for (int list = 0; list < kHookLists; ++list)
            if (c->m_hookIndex[list] >= 0) --m_hookLists[list][static_cast<size_t>(c->m_hookBucket[list])].irregular;
        c->Guard("OnFirstFrame", [c] { c->OnFirstFrame(); });
    }
    m_firstFrame.erase(m_firstFrame.begin(), m_firstFrame.begin() + static_cast<std::ptrdiff_t>(due));
    for (size_t i = 0; i < m_firstFrame.size(); ++i)
        if (Component* c = m_firstFrame[i]) c->m_firstFrameSlot = static_cast<int32_t>(i);
}

// Only components that override a hook are in its list: guessing that the
// call lands on the base's empty hook is always wrong, and the guess costs a
// compare and a branch per component.
#pragma GCC push_options
#pragma GCC optimize("no-devirtualize-speculatively")
template <class Hook>
void World::RunHookList(int list, const char* name, Hook hook) {
    auto& buckets = m_hookLists[list];
    // Index loops: hooks may enable components (appended, called this frame
    // once started) or disable them (their slot goes null).
    for (size_t b = 0; b < buckets.size(); ++b) {
        const HookBucket& bucket = buckets[b];
        const auto& v = bucket.items;
        for (size_t i = 0, n = v.size(); i < n || i < (n = v.size()); ++i) {
            Component* c = v.data()[i];
            // Not looking at the component saves a cache line when its
            // flags and its table pointer sit apart.
            if (bucket.irregular != 0 && (!c || !c->m_started)) continue;
            GuardCallback(c, name, [&] { hook(c); });
        }
    }
}

void World::RunFrameHooks() {
    RunHookList(0, "OnFrame", [](Component* comp) { comp->OnFrame(); });
}
void World::RunAnimatedHooks() {
    RunHookList(3, "OnAnimated", [](Component* comp) { comp->OnAnimated(); });
}

void World::RunLateFrameHooks() {
    RunHookList(1, "OnLateFrame", [](Component* comp) { comp->OnLateFrame(); });
}
void World::RunPhysicsStepHooks() {
    RunHookList(2, "OnPhysicsStep", [](Component* comp) { comp->OnPhysicsStep(); });
}
#pragma GCC pop_options

void World::SortServices() {
    m_serviceOrderStale = false;
    m_serviceOrder.clear();
    for (auto& [type, service] : m_services) m_serviceOrder.push_back(service.get());
    std::stable_sort(m_serviceOrder.begin(), m_serviceOrder.end(),
                     [](const WorldService* a, const WorldService* b) { return a->Order() < b->Order(); });
}

// ---- The frame -------------------------------------------------------------------

void World::Step(float deltaTime) {
    struct Stepping {
        World* outer = g_stepping;
        explicit Stepping(World* w) { g_stepping = w; }
        ~Stepping() { g_stepping = outer; }
    } stepping(this);
    Clock& c = m_clock;
    m_inFrame = true;

    // 1. The clock.
    deltaTime = std::max(0.0f, deltaTime);
    c.unscaledDeltaTime = deltaTime;
    c.unscaledTime += deltaTime;
    c.deltaTime = std::min(deltaTime, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    ++c.frameCount;
    m_scheduler.BeginFrame();

    // 2. Physics steps due, each with its contacts.
    c.physicsAccumulator += c.deltaTime;
    int steps = 0;
    const double step = c.fixedDeltaTime;
    while (c.physicsAccumulator + 1e-7 >= step && steps < c.maxPhysicsStepsPerFrame) {
        c.physicsAccumulator -= step;
        ++steps;
        c.fixedTime += step;
        c.inPhysicsStep = true;
        RunPhysicsStepHooks();
        ForEachService([&](WorldService& s) { s.PhysicsStep(c.fixedDeltaTime); });
        c.inPhysicsStep = false;
    }
    if (c.physicsAccumulator >= step) c.physicsAccumulator = 0.0; // drop a backlog we cannot catch up
    if (c.physicsAccumulator < 0.0) c.physicsAccumulator = 0.0;

    ForEachService([](WorldService& s) { s.DrainNotifications(); });    // 3. queued service notifications
    ForEachService([](WorldService& s) { s.AdvanceAudio(); });          // 4. audio advance
    ForEachService([](WorldService& s) { s.InstallNavigationMesh(); }); // 5. navigation-mesh install
    ForEachService([](WorldService& s) { s.DeliverPointers(); });       // 6. pointer notifications
    RunFirstFrames();                                                  // 7. before-first-frame
    RunFrameHooks();                                                   // 8. OnFrame (animators pose)
    RunAnimatedHooks();                                                // 9. OnAnimated (bone overrides)
    m_scheduler.RunDueCalls();                                         // 10. deferred calls
    m_scheduler.RunDueRoutines();                                      // 11. routines
    RunLateFrameHooks();                                               // 12. OnLateFrame
    ForEachService([](WorldService& s) { s.AfterLateFrame(); });        // 13. visibility
    ForEachService([](WorldService& s) { s.Render(); });                // 14. render
    FlushDestroyed();                                                  // 15. destruction
    CompactHookLists();
    m_inFrame = false;
    // 16. After the frame: scene swaps. A service's AfterFrame may bring a
    // scene to life whose components add services; they join after the walk.
    ForEachService([](WorldService& s) { s.AfterFrame(); });
}

void World::StepFrames(int frames, float deltaTime) {
    for (int i = 0; i < frames; ++i) Step(deltaTime);
}

void World::StepSeconds(float seconds, float deltaTime) {
    const int frames = static_cast<int>(std::ceil(seconds / deltaTime - 1e-4f));
    StepFrames(frames, deltaTime);
}

} // namespace Engine
