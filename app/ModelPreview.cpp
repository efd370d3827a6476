/*
 * Loads one model file and builds a scene around it: the turning model, a floor, a camera and a
 * spot light. File and clip are checked before the world is touched, so a failed call leaves no
 * half-built scene. The model is then built and measured, and its box sets the place and reach of
 * floor, camera and light. The Turntable component owns the loaded model and the controller, which
 * other components reach through a Ref.
 */
#include "app/ModelPreview.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/ModelInstance.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace App {

namespace {

using namespace Engine;

// Turns the model slowly about up, so every side passes the light; holds
// what the preview made, which nothing else does.
class Turntable : public Component {
public:
    float m_degreesPerSecond = 20.0f;
    std::shared_ptr<Model> m_model;
    std::shared_ptr<AnimatorController> m_controller;
    void OnFrame() override { GetTransform().Rotate(Math::Up, m_degreesPerSecond * Time::DeltaTime()); }
};

} // namespace

bool BuildModelPreview(World& world, const std::string& file, const std::string& clip, std::string& error) {
    auto model = std::make_shared<Model>();
    model->SetPath(file);
    if (!model->LoadFile(file, error)) {
        error = file + ": " + error;
        return false;
    }
    std::string play = clip;
    // With no clip named, the first one plays; a model without animations leaves this empty, and
    // then no Animator is added.
    if (play.empty() && !model->animations.empty()) play = model->animations.front()->name;
    if (!play.empty() && !model->FindAnimation(play)) {
        error = file + " has no clip \"" + play + "\"";
        // For a model with two clips the message reads: x.glb has no clip "Run" (it has "Idle",
        // "Walk"). Without clips the list and its bracket are left out.
        for (size_t i = 0; i < model->animations.size(); ++i) error += (i ? ", \"" : " (it has \"") + model->animations[i]->name + "\"";
        if (!model->animations.empty()) error += ")";
        return false;
    }

    world.SetActiveScene(world.CreateScene("ModelPreview"));
    SceneObject& settings = world.CreateObject("RenderSettings");
    auto& look = settings.AddComponent<RenderSettings>();
    look.m_ambientLight = {0.08f, 0.08f, 0.09f, 1.0f};
    look.m_fog = false;

    SceneObject& shown = world.CreateObject("Model");
    auto& turntable = shown.AddComponent<Turntable>();
    // The local shared_ptr ends with this function, so the component must take a share; the Ref
    // below is made from the bare pointer.
    turntable.m_model = model;
    auto& instance = shown.AddComponent<ModelInstance>();
    instance.m_model = Ref<Model>(model.get());
    instance.Build();

    // Frame what the model holds in its rest pose.
    Bounds box{Vector3(-0.5f), Vector3(0.5f)};
    // The first renderer replaces the unit cube instead of joining it, so a model smaller than the
    // cube is still framed tightly; the cube stays only when there is no renderer.
    bool any = false;
    for (const Ref<Renderer>& r : shown.GetComponentsInChildren<Renderer>()) {
        const Bounds b = r.TryGet()->WorldBounds();
        box = any ? Bounds{glm::min(box.min, b.min), glm::max(box.max, b.max)} : b;
        any = true;
    }
    const float size = std::max({box.Size().x, box.Size().y, box.Size().z, 0.2f});
    const Vector3 centre = box.Center();

    if (!play.empty()) {
        turntable.m_controller = std::make_shared<AnimatorController>();
        std::string why;
        const nlohmann::json states = {{"states", {{{"name", play}, {"clip", play}, {"loop", true}}}}};
        turntable.m_controller->Read(states, why);
        auto& animator = shown.AddComponent<Animator>();
        animator.controller = Ref<AnimatorController>(turntable.m_controller.get());
    }

    SceneObject& floor = world.CreateObject("Floor");
    // Just under the lowest point, so that flat soles and the floor do not share a plane and
    // flicker.
    floor.GetTransform().SetPosition({centre.x, box.min.y - 0.001f, centre.z});
    floor.GetTransform().SetLocalScale(Vector3(size * 4.0f));
    auto& floorLook = floor.AddComponent<MeshRenderer>();
    floorLook.m_shape = PrimitiveShape::Plane;
    floorLook.m_color = {0.3f, 0.3f, 0.32f, 1.0f};

    SceneObject& eye = world.CreateObject("Camera");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition(centre + Vector3(0.0f, size * 0.35f, -size * 1.9f));
    eye.GetTransform().LookAt(centre);
    auto& camera = eye.AddComponent<Camera>();
    camera.m_backgroundColor = {0.05f, 0.05f, 0.06f, 1.0f};
    camera.m_farClipPlane = std::max(100.0f, size * 20.0f);

    // A spot from above and to the side: the model's shadow falls on the floor beside it.
    SceneObject& key = world.CreateObject("Light");
    key.GetTransform().SetPosition(centre + Vector3(size * 0.9f, size * 1.3f, -size * 0.6f));
    key.GetTransform().LookAt(centre);
    auto& light = key.AddComponent<Light>();
    light.m_type = LightType::Spot;
    light.m_spotAngle = 80.0f;
    light.m_range = size * 8.0f;
    // The light's distance grows with the size, so its intensity grows with the square to offset
    // inverse-square falloff: size 1 gets 2.5, size 2 gets 10.
    light.m_intensity = 2.5f * size * size;
    return true;
}

} // namespace App
