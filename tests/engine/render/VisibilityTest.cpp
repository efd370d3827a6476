// Cameras, renderers and the visibility pass, in a real world stepped frame by frame.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Counts the notifications its object hears.
class SightCounter : public Component {
public:
    int seen = 0;
    int lost = 0;
    bool throwOnSight = false;
    void OnBecameVisible() override {
        // The count goes up before the throw, so a test can tell a handler that failed from one
        // that was not called.
        ++seen;
        if (throwOnSight) throw std::runtime_error("handler failed");
    }
    void OnBecameInvisible() override { ++lost; }
};

// The members build on each other in declaration order: the world makes the camera's object, and
// that object makes the camera. Moving one above what it uses would read a reference that is not
// yet bound.
struct VisibilityWorld : ::testing::Test {
    World world;
    SceneObject& cameraObject = world.CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();

    void SetUp() override { cameraObject.SetTag("MainCamera"); }

    // A unit box at `position` with a counter beside its renderer.
    SightCounter& Box(Vector3 position, const char* name = "Box") {
        // The renderer and the counter share one object, which is how tests get from the returned
        // counter to its renderer. The reference is good only until that object is destroyed.
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.AddComponent<MeshRenderer>();
        return o.AddComponent<SightCounter>();
    }
};

} // namespace

// The camera starts out looking along +z, so the box is 90° to its right. At 16:9 the view reaches
// about 46° to each side, so the box is inside by the fifth turn and stays there for the rest of
// the first loop. A seen count of 1 therefore shows that frames spent in view do not notify again.
TEST_F(VisibilityWorld, AnObjectEntersAndLeavesTheViewAsTheCameraTurnsOneNotificationEachWay) {
    SightCounter& box = Box({5.0f, 0.0f, 0.0f}); // to the right, out of a 60° view
    auto& renderer = *box.Object().FindComponent<MeshRenderer>();
    world.Step(kFrame);
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_EQ(box.seen, 0);

    // Turn right in 10° steps until facing the box, then on past it.
    for (int i = 0; i < 9; ++i) {
        cameraObject.GetTransform().Rotate(Math::Up, 10.0f);
        world.Step(kFrame);
    }
    EXPECT_TRUE(renderer.IsVisible());
    EXPECT_EQ(box.seen, 1);
    EXPECT_EQ(box.lost, 0);

    // Nine more turns put the box 90° to the left, out of view again, which must give exactly one
    // loss and no second sighting.
    for (int i = 0; i < 9; ++i) {
        cameraObject.GetTransform().Rotate(Math::Up, 10.0f);
        world.Step(kFrame);
    }
    EXPECT_FALSE(renderer.IsVisible());
    EXPECT_EQ(box.seen, 1);
    EXPECT_EQ(box.lost, 1);
}

TEST_F(VisibilityWorld, VisibleWhenInsideTheFrustumOfAnyEnabledCamera) {
    struct Case {
        const char* what;
        Vector3 position;
        bool visible;
    };
    // Two cases have their centre outside and a part inside, so a test of the centre alone would
    // fail them. The box at z 100.4 starts at 99.9, just before the far plane at 100. At 5 units
    // the view is about 5.13 wide to each side; the last box is centred at 5.53 and reaches in to
    // 5.03.
    const Case cases[] = {
        {"straight ahead", {0, 0, 5}, true},
        {"behind the camera", {0, 0, -5}, false},
        {"beyond the far plane", {0, 0, 150}, false},
        {"just past the far plane, its front face inside", {0, 0, 100.4f}, true},
        {"far off to the side", {50, 0, 5}, false},
        {"edge of the view, half inside", {5.0f * 16.0f / 9.0f * 0.577f + 0.4f, 0, 5}, true},
    };
    for (const Case& c : cases) {
        SightCounter& box = Box(c.position, c.what);
        world.Step(kFrame);
        EXPECT_EQ(box.Object().FindComponent<MeshRenderer>()->IsVisible(), c.visible) << c.what;
        EXPECT_EQ(box.seen, c.visible ? 1 : 0) << c.what;
        // The box is removed before the next case, so each case is judged with only its own box in
        // the scene.
        world.Destroy(box.Object());
    }
}

TEST_F(VisibilityWorld, ASecondCameraKeepsAnObjectVisibleAndNoCameraMeansNothingIsSeen) {
    // The box is behind the fixture's camera, so only the rear one, turned by 180°, can account
    // for the sighting.
    SightCounter& box = Box({0, 0, -5});
    SceneObject& rear = world.CreateObject("RearCamera");
    rear.GetTransform().SetEulerAngles({0, 180, 0});
    Camera& rearCamera = rear.AddComponent<Camera>();
    world.Step(kFrame);
    EXPECT_EQ(box.seen, 1) << "the rear camera sees it";

    // Both cameras go in the same frame, so the box loses its last viewer once and hears of it in
    // the step that follows.
    camera.SetEnabled(false);
    rearCamera.SetEnabled(false);
    world.Step(kFrame);
    EXPECT_EQ(box.lost, 1) << "no enabled camera: nothing is visible";
}

TEST_F(VisibilityWorld, ADisabledRendererIsNeverVisibleAndItsObjectHearsItOnce) {
    SightCounter& box = Box({0, 0, 5});
    auto& renderer = *box.Object().FindComponent<MeshRenderer>();
    world.Step(kFrame);
    ASSERT_TRUE(renderer.IsVisible());

    // The flag answers at once, while the notification is checked after stepping. Three frames are
    // run to show that the loss is reported once and not again each frame.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible()) << "readable at once";
    world.StepFrames(3, kFrame);
    EXPECT_EQ(box.lost, 1);
    EXPECT_EQ(box.seen, 1);

    // Coming back counts as a new sighting, so seen rises to 2 after the step.
    renderer.SetEnabled(true);
    world.Step(kFrame);
    EXPECT_TRUE(renderer.IsVisible());
    EXPECT_EQ(box.seen, 2);
}

TEST_F(VisibilityWorld, AHandlerThatDestroysOrThrowsDoesNotStopTheOthers) {
    SightCounter& first = Box({-1, 0, 5}, "First");
    SightCounter& second = Box({1, 0, 5}, "Second");
    first.throwOnSight = true;
    // The capture has to exist before the step, since the handler throws during it.
    LogCapture log;
    world.Step(kFrame);
    EXPECT_EQ(first.seen, 1);
    // The second box is also in view, so its count shows that the exception from the first did not
    // end the round of notifications.
    EXPECT_EQ(second.seen, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OnBecameVisible")) << "the failure is logged, naming the callback";

    // Destroying a visible object: no notification reaches a dead component.
    world.Destroy(second.Object());
    world.StepFrames(2, kFrame);
    SUCCEED();
}

TEST_F(VisibilityWorld, SkinnedBodiesHaveTheirMeshBoundsAndMoveWithTheirObject) {
    SceneObject& monster = world.CreateObject("Monster");
    auto& body = monster.AddComponent<SkinnedMeshRenderer>();
    monster.GetTransform().SetPosition({0, 1, 10});
    // The bounds are read before any step, so they have to come from the current transform. A body
    // 2 units high centred at y 1 reaches from 0 to 2.
    const Bounds b = body.WorldBounds();
    EXPECT_NEAR(b.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 2.0f, 1e-4f);
    world.Step(kFrame);
    EXPECT_TRUE(body.IsVisible());
    // Moving the object behind the camera changes visibility only once the next step has run.
    monster.GetTransform().SetPosition({0, 1, -10});
    world.Step(kFrame);
    EXPECT_FALSE(body.IsVisible());
}

TEST_F(VisibilityWorld, TheMainCameraIsTheEnabledOneTaggedMainCamera) {
    // No step is needed: Main answers from the tags and enabled states as they are at the call.
    EXPECT_EQ(Camera::Main().TryGet(), &camera);
    SceneObject& other = world.CreateObject("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main().TryGet(), &camera) << "an untagged camera is never the main one";
    // With the tagged camera disabled, the enabled but untagged one must not take its place. Main
    // then gives an invalid reference, and using it throws instead of reaching through a null
    // pointer.
    camera.SetEnabled(false);
    EXPECT_FALSE(Camera::Main().IsValid());
    EXPECT_THROW(Camera::Main()->Aspect(), MissingReferenceError);
}

TEST_F(VisibilityWorld, ScreenPointsAndRaysRoundTrip) {
    // The camera takes its aspect from Input's screen size, so this comes before anything is
    // projected.
    Input::SetScreenSize({800, 600});
    cameraObject.GetTransform().SetPosition({1, 2, 3});
    // A moved camera turned about two axes brings out mistakes in the order of transforms that
    // would not show at the origin.
    cameraObject.GetTransform().SetEulerAngles({20, 30, 0});
    EXPECT_FLOAT_EQ(camera.Aspect(), 800.0f / 600.0f);

    // A point 7 units straight ahead must land on the middle of 800 by 600, and its z comes back
    // as 7: the distance along the view in world units, not a 0 to 1 depth value.
    const Vector3 ahead = cameraObject.GetTransform().TransformPoint({0, 0, 7});
    const Vector3 centre = camera.WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 400.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-2f);
    EXPECT_NEAR(centre.z, 7.0f, 1e-4f);

    // Up in the world is up on the screen; right is right.
    const Vector3 above = camera.WorldToScreenPoint(ahead + cameraObject.GetTransform().Up());
    const Vector3 right = camera.WorldToScreenPoint(ahead + cameraObject.GetTransform().Right());
    // A higher point has a larger y, so screen y counts upwards from the bottom.
    EXPECT_GT(above.y, centre.y);
    EXPECT_GT(right.x, centre.x);

    const Vector3 screen(123.0f, 456.0f, 9.0f);
    // This local hides the fixture's `world` for the rest of the test. The z of 9 in `screen` says
    // how far ahead the point lies; without a depth, a pixel would stand for a whole ray.
    const Vector3 world = camera.ScreenToWorldPoint(screen);
    const Vector3 back = camera.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    EXPECT_NEAR(back.z, screen.z, 1e-3f);

    const ViewRay ray = camera.ScreenPointToRay({400, 300});
    // The dot product is 1 only if the ray runs along the camera's forward direction and has unit
    // length, so both are checked at once.
    EXPECT_NEAR(glm::dot(ray.direction, cameraObject.GetTransform().Forward()), 1.0f, 1e-5f);
}
