// One scene file, assets/scenes/<Name>.json: read and checked off the main
// thread (ParseScene), then built into objects on the main thread
// (SceneBuild), in slices so that a large scene does not stall a frame.
// The format is in docs/scene-format.md.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/LoadError.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

namespace Platform {
class CancelFlag;
}

class AssetStore;
class Component;
class Scene;
class SceneObject;
class World;

// What the worker thread hands to the main thread.
struct ScenePlan {
    std::string name;     // "Hall"
    std::string file;     // "assets/scenes/Hall.json" (for messages)
    nlohmann::json document;
    ErrorList errors;     // reading errors; a plan with any is not built
    struct Preloaded {
        std::shared_ptr<Asset> asset;
        std::string error;
    };
    std::map<std::string, Preloaded> assets; // every asset path the scene names, decoded already
};

// The file of scene `name`: "<assets>/scenes/<name>.json"; false (and `error`)
// for a name that is no plain file name.
bool SceneFilePath(const std::string& name, std::string& absolute, std::string& display, std::string& error);
// Whether a load of scene `name` would find its file; false with `error`
// ("there is no scene file assets/scenes/Hal.json"). For the rules of fields
// that name a scene.
bool SceneFileExists(const std::string& name, std::string& error);

// Reads and parses the scene file of `store`'s folder, and loads every asset
// it names into `store`. Safe on any thread (touches no world); a `cancel`
// set midway (the world went) stops it between assets, with a plan nobody reads.
std::shared_ptr<ScenePlan> ParseScene(AssetStore& store, const std::string& name,
                                      const Platform::CancelFlag* cancel = nullptr);
// The same with the current store (Assets::Current).
std::shared_ptr<ScenePlan> ParseScene(const std::string& name);
// The same for a file given by path (validate).
std::shared_ptr<ScenePlan> ParseSceneFile(AssetStore& store, const std::string& absolute, const std::string& display,
                                          const Platform::CancelFlag* cancel = nullptr);
std::shared_ptr<ScenePlan> ParseSceneFile(const std::string& absolute, const std::string& display);

// Builds a plan into a scene of its own that no world query sees until
// Finish(). Nothing comes to life (no hook runs) before the caller adopts
// the scene and resumes activation.
class SceneBuild {
public:
    SceneBuild(World& world, std::shared_ptr<ScenePlan> plan);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Builds until done or until `deadline`; true once everything is built.
    bool Step(std::chrono::steady_clock::time_point deadline);
    // Everything at once.
    void Run();
    bool Done() const { return m_phase == Phase::Done; }
    const ErrorList& Errors() const { return m_errors; }
    // The built scene (call once, when Done() and there are no errors).
    std::unique_ptr<Scene> TakeScene();
    // Hands over the plan (a large document) so that it can be freed off the
    // main thread; the build must go before the plan does.
    std::shared_ptr<ScenePlan> ReleasePlan() { return std::move(m_plan); }

private:
    struct PendingObject {
        const nlohmann::json* json;
        std::string where;
        SceneObject* parent;
    };
    struct PendingFields {
        Component* component;
        const nlohmann::json* fields;
        std::string where;
    };
    struct PendingRules {
        Component* component;
        std::string where;
    };
    enum class Phase { Objects, Fields, Rules, Done };
    class Context;

    void BuildObject(PendingObject pending); // a copy: building appends to the work list
    SceneObject& CreateObject(const nlohmann::json& o, const PendingObject& pending);
    void ReadObjectFlags(const nlohmann::json& o, const std::string& where, SceneObject& object);
    void ReadTransform(const nlohmann::json& transform, const std::string& where, SceneObject& object);
    void AddModel(const nlohmann::json& model, const std::string& where, SceneObject& object);
    void AddComponents(const nlohmann::json& list, const std::string& where, SceneObject& object);
    void AddComponent(const nlohmann::json& component, const std::string& where, SceneObject& object);
    void SetFields(const PendingFields& pending);
    void CheckRules(const PendingRules& pending);

    World& m_world;
    std::shared_ptr<ScenePlan> m_plan;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<Context> m_context;
    ErrorList m_errors;
    Phase m_phase = Phase::Objects;
    std::vector<PendingObject> m_objects; // a work list, depth first
    size_t m_nextObject = 0;
    std::vector<PendingFields> m_fields;
    size_t m_nextFields = 0;
    std::vector<PendingRules> m_rules;
    size_t m_nextRules = 0;
};

} // namespace Engine
