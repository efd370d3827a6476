// The statue head's gaze count and its turn to the player.
#include "game/encounters/HeadStatueController.h"

#include "engine/core/Reflect.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace Systems::Others {

// Looked up once; LookAtPlayer reads the player's position through this reference.
void HeadStatueController::OnCreated() {
    auto player = GetWorld().FindWithTag("Player");
    if (player) m_playertransform = &player->GetTransform();
}

void HeadStatueController::OnPhysicsStep() {
    // Disarming leaves the count as it stands: only an armed step that misses the head sets it to
    // zero.
    if (!IsChecking) return;
    const Engine::Ref<Engine::Camera> camera = Engine::Camera::Main();
    const Engine::Transform& eye = camera->GetTransform();
    Engine::RaycastHit hit;
    // The object hit must be m_head itself, so hitting another one counts as looking away. The
    // IsValid test keeps two null pointers from passing as a match.
    const bool seen = Engine::Physics::Raycast(eye.Position(), eye.Forward(), kGazeReach, hit) &&
                      hit.object.TryGet() == m_head.TryGet() && m_head.IsValid();
    if (!seen) {
        m_currentTimeSeing = 0.0f;
        return;
    }
    // Placed after the reset on purpose of order: once the statue has reacted, the count still
    // drops to zero when the gaze leaves, but it no longer grows.
    if (m_alreadyReact) return;
    m_currentTimeSeing += Engine::Time::FixedDeltaTime();
    // With a physics step of 0.02 seconds, the default 4 seconds take about 200 seen steps in a
    // row, and a single missed step starts the count again.
    if (m_currentTimeSeing >= m_timeToReact) {
        m_onInvokeReact.Invoke();
        StartRoutine(LookAtPlayer());
        m_alreadyReact = true;
    }
}

// Lets the scene start the turn without any gaze. It neither reads nor sets m_alreadyReact, so the
// gaze reaction can still come later.
void HeadStatueController::LookAtPlayerMethod() { StartRoutine(LookAtPlayer()); }

Engine::Routine HeadStatueController::LookAtPlayer() {
    Engine::Transform& head = m_head->GetTransform();
    const Engine::Quaternion start = head.Rotation();
    // The player's position is read once, so the head turns to where the player stood when the
    // turn began.
    const Engine::Vector3 toPlayer = m_playertransform->Position() - head.Position();
    const Engine::Quaternion target =
        Engine::Math::LookRotation(toPlayer) * start * Engine::Math::Euler(0.0f, -30.0f, 0.0f);
    // The blend runs over half a second: at t = 0.1 its factor is 0.2, at t = 0.5 it is 1.
    for (float t = 0.0f; t <= 0.5f; t += Engine::Time::DeltaTime()) {
        head.SetRotation(Engine::Math::Lerp(start, target, 2.0f * t));
        co_await Engine::NextFrame();
    }
}

} // namespace Systems::Others

NODRETH_COMPONENT(Systems::Others::HeadStatueController) {
    using H = Systems::Others::HeadStatueController;
    type.Field("IsChecking", &H::IsChecking);
    type.Field("m_timeToReact", &H::m_timeToReact).Seconds().Between(0, 3600);
    type.Field("m_head", &H::m_head);
    type.Field("m_onInvokeReact", &H::m_onInvokeReact);
    type.Method("SetIsChecking", &H::SetIsChecking);
    type.Method("LookAtPlayerMethod", &H::LookAtPlayerMethod);
    type.State("m_currentTimeSeing", &H::m_currentTimeSeing);
    type.State("m_alreadyReact", &H::m_alreadyReact);
    type.Required("m_head");
    type.Rule([](const H& self, Engine::RuleReport& report) {
        // The gaze ray must hit the head itself, not a collider around the whole statue.
        const Engine::SceneObject* head = self.m_head.TryGet();
        // An unset m_head is passed over here, since the Required line above already covers it.
        if (head && !head->FindComponent<Engine::Collider>())
            report.Field("m_head", "needs a collider on the head object itself for the gaze to find it");
    });
    type.State("CurrentTimeSeing", &Systems::Others::HeadStatueController::CurrentTimeSeing);
}
