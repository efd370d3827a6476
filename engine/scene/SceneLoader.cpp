#include "engine/scene/SceneLoader.h"

#include "engine/navigation/NavigationWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"

#include <algorithm>

namespace Engine {

namespace {

// The mark phase of the unload step: every asset a live component's
// registered fields refer to stays, wherever the component lives (an object
// kept across loads keeps the assets its old scene gave it).
void MarkAssets(const ValueType& type, void* slot, std::vector<const Asset*>& out) {
    if (type.kind == ValueKind::AssetRef) {
        if (Referable* r = type.getRef(slot))
            if (const auto* a = dynamic_cast<const Asset*>(r)) out.push_back(a);
    } else if (type.kind == ValueKind::List) {
        const size_t n = type.listSize(slot);
        for (size_t i = 0; i < n; ++i) MarkAssets(*type.element, type.listAt(slot, i), out);
    }
}

std::vector<const Asset*> AssetsInUse(const World& world) {
    std::vector<const Asset*> out;
    world.ForEachObject([&](SceneObject& o) {
        for (const auto& c : o.Components()) {
            if (!c->Type() || !c->IsAlive()) continue;
            for (const FieldInfo* f : c->Type()->AllFields()) MarkAssets(*f->type, f->address(*c), out);
        }
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

SceneLoader::SceneLoader(World& world) : m_world(world) {}

bool SceneLoader::Deterministic() const { return m_deterministic || m_world.Deterministic(); }

// A read in progress is cancelled with its handle; nothing waits for it.
SceneLoader::~SceneLoader() = default;

bool SceneLoader::Busy() const { return !m_queue.empty(); }

std::shared_ptr<LoadOperation> SceneLoader::LoadAsync(const std::string& name) {
    auto p = std::make_unique<Pending>();
    p->op = std::make_shared<LoadOperation>();
    p->op->m_scene = name;
    // Only the first in the queue reads at once; later ones wait their turn
    // so that each sees the assets the previous one left.
    if (m_queue.empty()) StartReading(*p);
    m_queue.push_back(std::move(p));
    return m_queue.back()->op;
}

std::shared_ptr<LoadOperation> SceneLoader::UnloadUnusedAssets() {
    auto p = std::make_unique<Pending>();
    p->op = std::make_shared<LoadOperation>();
    p->unloadAssets = true;
    m_queue.push_back(std::move(p));
    return m_queue.back()->op;
}

void SceneLoader::StartReading(Pending& p) {
    p.readingStarted = true;
    // A repeatable run reads at the end of the frame instead (AfterFrame).
    if (Deterministic()) return;
    Pending* pending = &p; // the handle lives in *pending: its result never outlives it
    // The worker gets the world's store, never the world: if the world goes
    // mid-read, the store stays with the worker until it is done, and the
    // cancelled read stops at the next asset.
    p.reading = StartTask(
        m_world,
        [name = p.op->m_scene, store = Assets::Share(m_world)](const Platform::CancelFlag& cancel) {
            return ParseScene(*store, name, &cancel);
        },
        [pending](std::shared_ptr<ScenePlan> plan) { pending->plan = std::move(plan); });
}

bool SceneLoader::LoadNow(const std::string& name) {
    if (m_world.InFrame()) {
        // Replacing the scene whose hooks are running would pull it from under them.
        Log::Error("cannot load scene '" + name + "' now, inside a frame: use LoadAsync");
        return false;
    }
    Pending p;
    p.op = std::make_shared<LoadOperation>();
    p.op->m_scene = name;
    p.build = std::make_unique<SceneBuild>(m_world, ParseScene(Assets::Of(m_world), name));
    p.build->Run();
    Finish(p);
    return p.op->Succeeded();
}

void SceneLoader::Refuse(Pending& p, const std::string& why) {
    Log::Error("cannot load scene '" + p.op->m_scene + "': " + why);
    p.op->m_done = true;
    p.op->m_succeeded = false;
}

void SceneLoader::Finish(Pending& p) {
    const ErrorList& errors = p.build->Errors();
    if (!errors.Empty()) {
        // One line per error, each naming the file and the place in it.
        for (const LoadError& e : errors.Errors()) Refuse(p, e.Format());
        p.build.reset();
        return;
    }
    std::unique_ptr<Scene> built = p.build->TakeScene();
    std::shared_ptr<ScenePlan> plan = p.build->ReleasePlan();
    p.build.reset();
    // Freeing a big document takes milliseconds: let a worker do it. Its
    // assets are let go here: an asset's last owner frees it on the main
    // thread, where the asset cache and the handles to it live.
    plan->assets.clear();
    Platform::GetWorkers().Submit(std::make_shared<Platform::CancelFlag>(),
                                  [doomed = std::move(plan)](const Platform::CancelFlag&) mutable { doomed.reset(); });
    // Replace every loaded scene; objects kept across loads live in the
    // persistent scene and stay.
    for (Scene* old : m_world.Scenes()) {
        if (old->IsPersistent()) continue;
        const std::string oldName = old->Name();
        m_world.UnloadScene(*old);
        if (Trace::Enabled(m_world)) Trace::Emit(m_world, "sceneUnloaded", {{"scene", oldName}});
    }
    Scene& scene = m_world.AddScene(std::move(built));
    if (Trace::Enabled(m_world)) Trace::Emit(m_world, "sceneLoaded", {{"scene", scene.Name()}});
    m_world.ResumeActivation(scene);
    // Every level gets its navigation mesh, even when its objects come to life
    // later than this (a load during a transition) or its agents all sleep.
    m_world.Service<NavigationWorld>();
    m_world.NotifySceneLoaded(scene);
    p.op->m_progress = 1.0f;
    p.op->m_done = true;
    p.op->m_succeeded = true;
}

void SceneLoader::AfterFrame() {
    if (m_queue.empty()) return; // most frames: not even a look at the clock (a call out of a page's code)
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = Deterministic() ? std::chrono::steady_clock::time_point::max()
                                          : start + std::chrono::microseconds(static_cast<int64_t>(m_budget * 1e6f));
    while (!m_queue.empty()) {
        Pending& p = *m_queue.front();
        if (p.unloadAssets) {
            const size_t released = Assets::Of(m_world).UnloadUnused(AssetsInUse(m_world));
            if (Trace::Enabled(m_world)) Trace::Emit(m_world, "assetsUnloaded", {{"count", released}});
            p.op->m_progress = 1.0f;
            p.op->m_done = true;
            p.op->m_succeeded = true;
        } else {
            if (!p.build) {
                if (!p.readingStarted) StartReading(p);
                if (Deterministic() && !p.plan) p.plan = ParseScene(Assets::Of(m_world), p.op->m_scene);
                if (!p.plan) return; // still reading
                p.build = std::make_unique<SceneBuild>(m_world, std::move(p.plan));
                p.op->m_progress = 0.5f;
            }
            if (!p.built) {
                if (!p.build->Step(deadline)) return; // more next frame
                p.built = true;
                // Bringing the scene to life is a frame's work of its own.
                if (!Deterministic()) return;
            }
            Finish(p);
        }
        m_queue.erase(m_queue.begin());
        if (!m_queue.empty() && !m_queue.front()->unloadAssets && !m_queue.front()->readingStarted)
            StartReading(*m_queue.front());
        if (std::chrono::steady_clock::now() >= deadline) return;
    }
}

} // namespace Engine
