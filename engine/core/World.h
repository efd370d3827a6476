// The world: loaded scenes, the frame loop, the clock and the services that
// engine layers (physics, UI, audio, render...) hang on it.
// The frame order is written once, at the top of Component.h.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class World;

// A scene: a named set of objects, loaded and unloaded together. Held by
// Ref outside the world, since an unload takes it away.
class Scene : public Referable {
public:
    Scene(World& world, std::string name, bool persistent) : m_world(&world), m_name(std::move(name)), m_persistent(persistent) {}
    const std::string& Name() const { return m_name; }
    World& GetWorld() const { return *m_world; }
    bool IsPersistent() const { return m_persistent; }
    // Objects in creation order (children included).
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return m_objects; }
    std::vector<SceneObject*> RootObjects() const;
    // Assets this scene holds on to while loaded (the loader fills it).
    std::vector<std::shared_ptr<void>>& HeldAssets() { return m_heldAssets; }

private:
    friend class World;
    friend class SceneObject;
    World* m_world;
    std::string m_name;
    bool m_persistent;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<std::shared_ptr<void>> m_heldAssets;
};

// An engine layer attached to a world. Each hook is one named step of the
// frame order at the top of Component.h.
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void PhysicsStep(float /*fixedDeltaTime*/) {} // 2: after the components' OnPhysicsStep; contacts
    virtual void DrainNotifications() {}                  // 3: queued service notifications
    virtual void AdvanceAudio() {}                        // 4
    virtual void InstallNavigationMesh() {}               // 5: a mesh built in the background
    virtual void DeliverPointers() {}                     // 6
    virtual void AfterLateFrame() {}                      // 13: visibility
    virtual void Render() {}                              // 14
    virtual void AfterFrame() {}                          // 16: after destruction, last of the frame
    virtual void SceneLoaded(Scene& /*scene*/) {}         // the scene loader calls it once a scene is built
    virtual void SceneUnloaded(Scene& /*scene*/) {}
    // Lower runs first within each hook.
    virtual int Order() const { return 0; }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world gameplay runs in: the one whose frame is running, else the
    // most recently created one still alive.
    static World* Current();
    static World& Get(); // asserts there is one

    // ---- Scenes and objects --------------------------------------------
    Scene& CreateScene(std::string name);
    // Takes in a scene built apart from the world (the scene loader builds
    // one over several frames where no query can see it) and makes it active.
    Scene& AddScene(std::unique_ptr<Scene> scene);
    // The scene for objects kept across scene loads.
    Scene& PersistentScene() { return *m_persistent; }
    // The scene new objects go to when none is named (the last one created).
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene) { m_active = &scene; }
    std::vector<Scene*> Scenes() const; // loaded scenes, persistent one last
    Ref<Scene> FindScene(std::string_view name) const;
    // Destroys every object of the scene (now, not at the end of the frame).
    void UnloadScene(Scene& scene);

    SceneObject& CreateObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    // Destroyed at the end of this frame (children too).
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Moves a root object (and its children) to the persistent scene.
    void KeepAcrossLoads(SceneObject& object);

    Ref<SceneObject> FindWithTag(std::string_view tag) const; // active objects only
    Ref<SceneObject> FindByName(std::string_view name) const; // active objects only
    // The first component of type T that is enabled in an active object.
    template <class T>
    Ref<T> FindFirstActive() const;
    template <class T>
    std::vector<Ref<T>> FindAllActive() const;
    template <class F>
    void ForEachObject(F&& f) const;

    // ---- The frame loop -------------------------------------------------
    // One frame of `deltaTime` seconds of real time.
    void Step(float deltaTime);
    void StepFrames(int frames, float deltaTime);
    void StepSeconds(float seconds, float deltaTime);
    Clock& GetClock() { return m_clock; }
    const Clock& GetClock() const { return m_clock; }
    Scheduler& GetScheduler() { return m_scheduler; }
    // Tells every service that `scene` has been built (the scene loader calls it).
    void NotifySceneLoaded(Scene& scene);
    bool InFrame() const { return m_inFrame; }

    // The frame rate the game asks for; the windowed loop honours it.
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    int TargetFrameRate() const { return m_targetFrameRate; }
    void Quit() { m_quitRequested = true; }
    // Repeatable runs (scenarios, tests): work done in the background (scene
    // reads, navigation builds) lands at frames the run fixes, not whenever
    // a worker happens to finish. A world's own: another world, or the next
    // test, starts without it.
    void SetDeterministic(bool deterministic) { m_deterministic = deterministic; }
    bool Deterministic() const { return m_deterministic; }
    bool QuitRequested() const { return m_quitRequested; }

    // ---- Services ---------------------------------------------------------
    template <class S>
    S& Service();
    template <class S>
    S* FindService() const;

    // While suspended, objects and components are built without any hook
    // running; resuming brings the scene's objects to life in order (the
    // scene loader sets every field first).
    void SuspendActivation() { ++m_activationSuspended; }
    void ResumeActivation(Scene& scene);
    bool ActivationSuspended() const { return m_activationSuspended > 0; }

    // Components whose OnFirstFrame is still due (internal).
    void QueueFirstFrame(Component& c);
    // Runs c's OnFirstFrame now if it is still due: a layer that notifies a
    // component before the first-frame step (pointers) calls it first, so
    // that no component hears of anything before its first frame.
    void RunFirstFrameNow(Component& c);
    // The same for every component queued since the queue had `mark` entries
    // (FirstFrameQueueMark): pointer routing runs it between notifications,
    // so what one notification shows has started before the next arrives.
    size_t FirstFrameQueueMark() const { return m_firstFrame.size(); }
    void RunFirstFramesQueuedSince(size_t mark);
    void AddToHookLists(Component& c);
    void RemoveFromHookLists(Component& c);

private:
    void RunFirstFrames();
    void LeaveFirstFrameQueue(Component& c);
    template <class Hook>
    void RunHookList(int list, const char* name, Hook hook);
    void RunFrameHooks();
    void RunAnimatedHooks();
    void RunLateFrameHooks();
    void RunPhysicsStepHooks();
    void CompactHookLists();
    void FlushDestroyed();
    void DestroyNow(SceneObject& object);
    void DestroyNow(const std::vector<SceneObject*>& roots); // roots of distinct subtrees
    void DisableForDestruction(SceneObject& object);
    void SweepDestroyed();
    void SortServices();
    // Walks the services in order. One that joins during a walk takes its
    // place once no walk is running (never copying the list).
    template <class F>
    void ForEachService(F&& f);

    Clock m_clock;
    Scheduler m_scheduler{m_clock};
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    // Each hook list is split by component type, so that one indirect call
    // site keeps calling the same function (cheap to predict); buckets sit
    // in the order their type first became live. A deque: buckets added by
    // a hook do not move the one being walked.
    struct HookBucket {
        const std::type_info* type;
        std::vector<Component*> items;
        // Items that are empty slots or not started yet: while there are
        // none, a walk calls each item without looking at it first.
        uint32_t irregular = 0;
    };
    // OnFrame, OnLateFrame, OnPhysicsStep, OnAnimated: list i holds the components of hook bit 1 << i.
    static constexpr int kHookLists = 4;
    std::deque<HookBucket> m_hookLists[kHookLists];
    bool m_hookListDirty[kHookLists] = {false, false, false, false};
    std::vector<Component*> m_firstFrame;
    // With its life token: a parent destroyed first may have taken it.
    struct PendingObject {
        SceneObject* object;
        std::shared_ptr<LifeToken> life;
    };
    std::vector<PendingObject> m_pendingObjectDestroy;
    // Destroyed objects stay in their scene's list, dead, until one sweep
    // takes them all out (in the order they went): removing each on its own
    // made unloading a large scene quadratic.
    std::vector<SceneObject*> m_awaitingSweep;
    int m_sweepHeld = 0; // while destruction is being flushed
    std::vector<Component*> m_pendingComponentDestroy;
    std::unordered_map<std::type_index, std::unique_ptr<WorldService>> m_services;
    std::vector<WorldService*> m_serviceOrder;
    int m_serviceWalks = 0;
    bool m_serviceOrderStale = false;
    bool m_inFrame = false;
    int m_activationSuspended = 0;
    int m_targetFrameRate = 30;
    bool m_quitRequested = false;
    bool m_deterministic = false;
    World* m_previous = nullptr;
};

template <class S>
S& World::Service() {
    auto it = m_services.find(typeid(S));
    if (it != m_services.end()) return static_cast<S&>(*it->second);
    auto service = std::make_unique<S>(*this);
    S& ref = *service;
    m_services.emplace(typeid(S), std::move(service));
    if (m_serviceWalks > 0) m_serviceOrderStale = true;
    else SortServices();
    return ref;
}

template <class S>
S* World::FindService() const {
    auto it = m_services.find(typeid(S));
    return it == m_services.end() ? nullptr : static_cast<S*>(it->second.get());
}

template <class F>
void World::ForEachService(F&& f) {
    ++m_serviceWalks;
    for (WorldService* s : m_serviceOrder) f(*s);
    if (--m_serviceWalks == 0 && m_serviceOrderStale) SortServices();
}

template <class F>
void World::ForEachObject(F&& f) const {
    for (const auto& scene : m_scenes)
        for (const auto& o : scene->Objects())
            if (!o->IsDestroyed()) f(*o);
    for (const auto& o : m_persistent->Objects())
        if (!o->IsDestroyed()) f(*o);
}

template <class T>
Ref<T> World::FindFirstActive() const {
    Ref<T> found;
    auto visit = [&](const std::vector<std::unique_ptr<SceneObject>>& objects) {
        for (const auto& o : objects) {
            if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
            for (const auto& c : o->Components()) {
                if (!c->Enabled()) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = Ref<T>(t, c->Life());
                    return;
                }
            }
        }
    };
    for (const auto& scene : m_scenes) {
        visit(scene->Objects());
        if (found) return found;
    }
    visit(m_persistent->Objects());
    return found;
}

template <class T>
std::vector<Ref<T>> World::FindAllActive() const {
    std::vector<Ref<T>> out;
    ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (const auto& c : o.Components())
            if (c->Enabled())
                if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t, c->Life());
    });
    return out;
}

} // namespace Engine
