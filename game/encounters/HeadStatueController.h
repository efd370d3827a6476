// The statue head: once armed, it counts how long the player holds it in the
// centre of the view from close by; after enough unbroken gaze it fires its
// event and turns its head to the player, once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Systems::Others {

class HeadStatueController final : public Engine::Component {
    NODRETH_REFLECTED
public:
    static constexpr float kGazeReach = 3.0f; // world units from the camera

    bool IsChecking = false; // scenes arm (and may disarm) the statue
    void SetIsChecking(bool checking) { IsChecking = checking; }

    float CurrentTimeSeing() const { return m_currentTimeSeing; }
    bool AlreadyReact() const { return m_alreadyReact; }

    void OnCreated() override;
    void OnPhysicsStep() override;

private:
    Engine::Routine LookAtPlayer();
    void LookAtPlayerMethod();

    float m_timeToReact = 4.0f;             // seconds of unbroken gaze
    Engine::Ref<Engine::SceneObject> m_head; // its own collider is what the gaze must hit
    Engine::SceneEvent m_onInvokeReact;

    float m_currentTimeSeing = 0.0f;
    bool m_alreadyReact = false;
    Engine::Ref<Engine::Transform> m_playertransform; // found by tag at creation
};

} // namespace Systems::Others
