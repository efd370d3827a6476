// Clips that move things: a model's animations posing its bones, a JSON
// clip swinging a door's hinge, cross-fades on transitions and root motion
// taken from the clip.
#include "tests/engine/scene/SceneTestTypes.h"
#include "tests/support/GltfFixture.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ModelInstance.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Engine::Animator;
using nlohmann::json;

// A failed read is reported with its reason, yet the controller is still returned, as a fatal
// assertion cannot be used in a function that returns a value.
std::shared_ptr<Engine::AnimatorController> Controller(const char* text) {
    auto c = std::make_shared<Engine::AnimatorController>();
    std::string error;
    EXPECT_TRUE(c->Read(json::parse(text), error)) << error;
    return c;
}

// The test figure on an object, playing `controller`.
struct Figure {
    // Declared before `object`, which is created from it: members are initialised in the order
    // they are declared.
    Engine::World world;
    // The model instance and the animator are given plain pointers, so the figure holds the owning
    // ones for the length of the test.
    std::shared_ptr<Engine::Model> model = std::make_shared<Engine::Model>();
    std::shared_ptr<Engine::AnimatorController> controller;
    Engine::SceneObject& object = world.CreateObject("Monster");
    Animator* animator = nullptr;

    explicit Figure(const char* controllerText) {
        std::string error;
        EXPECT_TRUE(model->LoadMemory(Testing::GltfFixture::Figure().Glb(), true, "", error)) << error;
        auto& instance = object.AddComponent<Engine::ModelInstance>();
        instance.m_model = model.get();
        instance.Build();
        controller = Controller(controllerText);
        animator = &object.AddComponent<Animator>();
        animator->controller = controller.get();
    }
    // The path starts below the figure's object and must name an existing bone, as the result is
    // dereferenced unchecked.
    Engine::Transform& Bone(const char* path) { return *object.GetTransform().Find(path).TryGet(); }
    void Run(float seconds, int steps) {
        for (int i = 0; i < steps; ++i) animator->Advance(seconds / static_cast<float>(steps));
    }
};

TEST(AnimatorClip, AStateSamplesItsModelClipOntoTheBonesLoopingOrNot) {
    // The walk clip moves Hips z linearly from 0 to 1 over 1 s (key at 0.5).
    struct Case {
        // Past its end a plain clip holds the last pose (1.75 s gives 1), while a looping one
        // wraps (2.5 s gives 0.5).
        bool loop;
        float time;
        float hipsZ;
    } cases[] = {
        {false, 0.0f, 0.0f}, {false, 0.25f, 0.25f}, {false, 0.5f, 0.5f}, {false, 1.0f, 1.0f}, {false, 1.75f, 1.0f},
        {true, 0.25f, 0.25f}, {true, 0.999f, 0.999f}, {true, 1.25f, 0.25f}, {true, 2.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // A new figure for each case, so that every time is counted from zero.
        Figure f(c.loop ? R"({"states": [{"name": "Walk", "clip": "walk", "loop": true}]})"
                        : R"({"states": [{"name": "Walk", "clip": "walk"}]})");
        // A step of no length enters the state and poses the bones, which is all the case at time
        // 0 checks.
        f.animator->Advance(0.0f);
        if (c.time > 0.0f) f.animator->Advance(c.time);
        EXPECT_NEAR(f.Bone("Armature/Hips").LocalPosition().z, c.hipsZ, 1e-4f) << "loop " << c.loop << " t " << c.time;
        // Normalized time counts cycles without wrapping, so 2.5 stays 2.5 even when looping; it
        // equals the seconds here because the clip lasts 1 s.
        EXPECT_NEAR(f.animator->NormalizedTime(), c.time, 1e-4f) << "the state takes the clip's length";
    }
}

TEST(AnimatorClip, ATransitionCrossFadesOverItsDuration) {
    Figure f(R"({"parameters": [{"name": "nod", "type": "Trigger"}],
        "states": [{"name": "Walk", "clip": "walk", "loop": true}, {"name": "Nod", "clip": "nod", "loop": true}],
        "transitions": [{"from": "Walk", "to": "Nod", "duration": 0.2, "conditions": [{"parameter": "nod"}]}]})");
    f.animator->Advance(0.5f); // Hips at z 0.5
    EXPECT_FLOAT_EQ(f.animator->TransitionWeight(), 1.0f);
    // The trigger is acted on by the next Advance, whose time already counts towards the fade:
    // 0.05 of 0.2 s gives a weight of 0.25.
    f.animator->SetTrigger("nod");
    // Weight of the new state after each step; the walk keeps running under the fade.
    struct Step {
        // After the first step the walk has reached 0.55 and keeps a weight of 0.75, so Hips
        // stands at 0.4125; after the second it is half of 0.6, or 0.3.
        float dt, weight, hipsZ;
    } steps[] = {{0.05f, 0.25f, 0.75f * 0.55f}, {0.05f, 0.5f, 0.5f * 0.6f}, {0.05f, 0.75f, 0.25f * 0.65f}, {0.05f, 1.0f, 0.0f}, {0.1f, 1.0f, 0.0f}};
    for (const Step& s : steps) {
        f.animator->Advance(s.dt);
        // The new state counts as current from the start of the fade, while the old one still has
        // most of the weight.
        EXPECT_TRUE(f.animator->IsInState("Nod"));
        EXPECT_NEAR(f.animator->TransitionWeight(), s.weight, 1e-4f);
        // Nod leaves Hips at rest (z 0): the pose is the walk's weighted by what is left of it.
        EXPECT_NEAR(f.Bone("Armature/Hips").LocalPosition().z, s.hipsZ, 1e-4f);
    }
    EXPECT_FLOAT_EQ(Controller(R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": 1}]})")->transitions[0].duration, 0.1f)
        << "a transition fades for 0.1 s unless it says otherwise";
}

TEST(AnimatorClip, RootMotionFromTheClipCarriesTheObjectOneClipLengthPerCycle) {
    // The velocity of 9 is there to be ignored: if it were used, the object would travel 9 units
    // in the first second instead of 1.
    Figure f(R"({"states": [{"name": "Walk", "clip": "walk", "loop": true, "rootMotion": {"fromClip": true, "velocity": [0, 0, 9]}}]})");
    f.animator->applyRootMotion = true;
    // A quarter turn about y points the clip's forward z along world x, so the distance must show
    // up in x and leave z at 0.
    f.object.GetTransform().SetRotation(Engine::Math::Euler(0, 90, 0)); // facing +x
    f.Run(1.0f, 10);
    const Engine::Vector3 p = f.object.GetTransform().Position();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f) << "one cycle of the clip walks 1 unit, turned with the object";
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    // The object has taken over this movement; left on the bone too, it would be shown twice.
    EXPECT_NEAR(f.Bone("Armature/Hips").LocalPosition().z, 0.0f, 1e-5f) << "the hips stay over the object";
    // Seven steps of about 0.286 s make the loop wrap inside a step. The fourth runs from 0.857 to
    // 1.143, where simply subtracting poses would give 0.143 - 0.857, a jump backwards, instead of
    // 0.286 forwards.
    f.Run(2.0f, 7);
    EXPECT_NEAR(f.object.GetTransform().Position().x, 3.0f, 1e-3f);

    // A clip with no root translation falls back on the state's velocity.
    Figure nod(R"({"states": [{"name": "Nod", "clip": "nod", "loop": true, "rootMotion": {"fromClip": true, "velocity": [0, 0, 2]}}]})");
    nod.animator->applyRootMotion = true;
    // Half a second at 2 units per second gives the 1 unit expected below.
    nod.Run(0.5f, 5);
    EXPECT_NEAR(nod.object.GetTransform().Position().z, 1.0f, 1e-3f);
}

TEST(AnimatorClip, AJsonClipSwingsADoorHingeAndStopsAtItsLastKey) {
    SceneTests::AssetFolder folder;
    folder.Write("animation/door_open.json", R"({"type": "Engine::AnimationClip", "channels": [
        {"target": "Hinge", "path": "rotation", "times": [0, 0.8], "values": [[0, 0, 0], [0, 90, 0]]}]})");
    Engine::World world;
    auto& door = world.CreateObject("Door");
    // Made a child of the door because the clip's target "Hinge" is looked up from the object that
    // carries the animator.
    auto& hinge = world.CreateObject("Hinge", &door.GetTransform());
    auto controller = Controller(R"({"parameters": [{"name": "IsOpen", "type": "Bool"}],
        "states": [{"name": "Closed"}, {"name": "Open", "clip": "animation/door_open.json"}],
        "transitions": [{"from": "Closed", "to": "Open", "duration": 0, "conditions": [{"parameter": "IsOpen"}]}]})");
    auto& animator = door.AddComponent<Animator>();
    animator.controller = controller.get();
    // Set before the first Advance, which therefore leaves Closed at once; with a duration of 0
    // there is no fade to blur the angles.
    animator.SetBool("IsOpen", true);
    const float times[] = {0.2f, 0.2f, 0.4f, 1.0f};
    // The steps add up to 0.2, 0.4, 0.8 and 1.8 s. At 0.2 s the hinge is a quarter of the way
    // through 0.8 s, so 22.5 of 90 degrees; the last step runs past the final key and must hold
    // 90.
    const float yaws[] = {22.5f, 45.0f, 90.0f, 90.0f};
    for (int i = 0; i < 4; ++i) {
        animator.Advance(times[i]);
        EXPECT_NEAR(Engine::Math::EulerAngles(hinge.GetTransform().LocalRotation()).y, yaws[i], 0.05f) << i;
    }
    // Fatal on null, because the next line dereferences it.
    ASSERT_NE(animator.CurrentClip(), nullptr);
    EXPECT_FLOAT_EQ(animator.CurrentClip()->length, 0.8f);
    // Drops the clip loaded from this test's own folder, so that later tests do not meet it in the
    // shared cache.
    Engine::Assets::ClearCache();
}

} // namespace
