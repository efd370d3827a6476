// Nodreth's scripted hunt: woken by the scene, it glides to its post, waits
// to be seen, then follows the player over the navigation mesh for a while
// and disappears. Every step is called by scene wiring and told back to it
// through the SceneEvents below, so designers chain the sequence.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <cstdint>

namespace Systems::Nodreth {

class NodrethSpawner final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // The wake-up glide: how fast, and how close to its post counts as there.
    static constexpr float kGlideSpeed = 0.3f;      // world units per second
    static constexpr float kArriveDistance = 0.09f; // world units

    void AwakeNodreth();
    void StartWaching();
    void StartFollowPlayer();
    void StopNodreth();
    void PlayerDead();

    bool IsWaching() const { return m_isWaching; }
    bool IsFollowing() const { return m_isFollowing; }
    bool AlreadyStartFollow() const { return m_alreadyStartfollow; }

    void OnCreated() override;
    void OnFrame() override;

private:
    void Dissapear();
    Engine::Routine StartMoveNodreth();

    Engine::Ref<Engine::SkinnedMeshRenderer> m_meshRenderer; // its visibility starts the pursuit
    Engine::Ref<Engine::NavigationAgent> m_agent;            // disabled in the scene until the pursuit
    Engine::Ref<Engine::Animator> m_animator;                // with a bool "walking"
    float m_timeToDisappear = 8.0f;                          // seconds of pursuit, 0 or more

    Engine::SceneEvent m_onAwake;
    Engine::SceneEvent m_onStartWaching;
    Engine::SceneEvent m_onStartFollowPlayer;
    Engine::SceneEvent m_endNodrethAwake;
    Engine::SceneEvent m_onNodrethDisappears;

    Engine::Ref<Engine::Transform> m_playerTransfomr; // found by tag at creation
    bool m_isWaching = false;
    bool m_alreadyStartfollow = false;
    bool m_isFollowing = false; // set, never cleared

    static const int32_t Walking; // the animator's identifier of "walking"
};

} // namespace Systems::Nodreth
