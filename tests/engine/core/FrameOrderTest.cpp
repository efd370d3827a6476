// The frame order is a contract: one frame records every step once, and the
// record fails if any two steps trade places.
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FrameOrderTests {

// Shared by the service, the components and the routine below, in the order they are called. It
// outlives any world, so the test clears it before use.
std::vector<std::string> g_steps;
void Note(std::string step) { g_steps.push_back(std::move(step)); }

// Every service hook of the frame, noted as the step it stands for.
class StepRecorder final : public Engine::WorldService {
public:
    explicit StepRecorder(Engine::World&) {}
    void PhysicsStep(float) override { Note("simulation and contacts"); }
    void DrainNotifications() override { Note("service notifications"); }
    void AdvanceAudio() override { Note("audio"); }
    void InstallNavigationMesh() override { Note("navigation mesh"); }
    void AfterLateFrame() override { Note("visibility"); }
    void Render() override { Note("render"); }
    void AfterFrame() override { Note("after frame"); }
};

class Stepper final : public Engine::Component {
public:
    void OnPhysicsStep() override { Note("physics step"); }
};

// Its note shows when an object is really torn down, as opposed to when Destroy was called on it.
class Doomed final : public Engine::Component {
public:
    void OnDestroyed() override { Note("destroyed"); }
};

// Two types whose components are enabled interleaved: A1, B1, A2.
class HookA final : public Engine::Component {
public:
    // Set on A1 only. A2 leaves it empty and skips the Destroy call, so one "destroyed" is
    // expected.
    Engine::Ref<Engine::SceneObject> m_doomed;
    void OnFirstFrame() override { Note("first " + Object().Name()); }
    void OnFrame() override {
        Note("frame " + Object().Name());
        // Asked for in the middle of the frame step, yet the expected "destroyed" comes after
        // "render": the object lives on through the rest of the frame.
        if (m_doomed) GetWorld().Destroy(*m_doomed);
    }
    void OnAnimated() override { Note("animated " + Object().Name()); }
    void OnLateFrame() override { Note("late " + Object().Name()); }
    void Deferred() { Note("deferred call"); }
};

// Sits between two HookA components to tell two orders apart: first frames follow the order of
// enabling (A1, B1, A2), while later frame calls go type by type (A1, A2, B1).
class HookB final : public Engine::Component {
public:
    void OnFirstFrame() override { Note("first " + Object().Name()); }
    void OnFrame() override { Note("frame " + Object().Name()); }
};

class Pressed final : public Engine::Component {
public:
    void OnFirstFrame() override { Note("first " + Object().Name()); }
    void OnPointerDown(const Engine::PointerEvent&) override { Note("pointer"); }
};

// StartRoutine runs this at once up to the wait, before the measured frame, so the note marks the
// point in the frame where waiting routines resume.
Engine::Routine NoteNextFrame() {
    co_await Engine::NextFrame();
    Note("routine");
}

} // namespace FrameOrderTests

// Registers the method under the string that CallLater is given in the test.
NODRETH_COMPONENT(FrameOrderTests::HookA) { type.Method("Deferred", &FrameOrderTests::HookA::Deferred); }

namespace {

using namespace FrameOrderTests;

TEST(FrameOrder, OneFrameRunsEveryStepInItsPlace) {
    g_steps.clear();
    // The press pushed below at (320, 240) is the middle of this screen, so the two must change
    // together.
    Engine::Input::SetScreenSize({640.0f, 480.0f});
    Engine::World world;
    world.Service<StepRecorder>();
    // A component takes physics steps from the frame after its first frame.
    world.CreateObject("Stepper").AddComponent<Stepper>();
    // Warm-up frame that gives Stepper its first frame. The service hooks note their steps here
    // too, hence the second clear.
    world.Step(0.02f);
    g_steps.clear();

    Engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::RectTransform>();
    Engine::SceneObject& button = world.CreateObject("Button", &canvas.GetTransform());
    button.AddComponent<Engine::RectTransform>().sizeDelta = {200.0f, 200.0f};
    button.AddComponent<Engine::Image>();

    // The creation order of A1, B1 and A2 is what the expected list relies on.
    HookA& a1 = world.CreateObject("A1").AddComponent<HookA>();
    world.CreateObject("B1").AddComponent<HookB>();
    world.CreateObject("A2").AddComponent<HookA>();
    a1.m_doomed = world.CreateObject("Doomed");
    a1.m_doomed->AddComponent<Doomed>();
    // Added last, heard first: its first frame comes just before the press.
    button.AddComponent<Pressed>();

    // With a delay of zero the call falls due within the very next step, after the animated hooks
    // and before routines resume.
    a1.CallLater("Deferred", 0.0f);
    a1.StartRoutine(NoteNextFrame());
    // Queued before the step so that the measured frame handles it.
    Engine::Input::PushPointer({Engine::PointerSample::Phase::Down, 0, {320.0f, 240.0f}});

    world.Step(0.02f); // exactly one physics step
    // Compared as a whole, so a missing, extra or repeated note fails just as a swapped one does.
    // A hook that starts to note something needs its own entry here.
    const std::vector<std::string> expected = {
        "physics step",
        "simulation and contacts",
        "service notifications",
        "audio",
        "navigation mesh",
        "first Button", "pointer",
        "first A1", "first B1", "first A2",
        "frame A1", "frame A2", "frame B1", // type by type
        "animated A1", "animated A2",
        "deferred call",
        "routine",
        "late A1", "late A2",
        "visibility",
        "render",
        "destroyed",
        "after frame",
    };
    EXPECT_EQ(g_steps, expected);
}

} // namespace
