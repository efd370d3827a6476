// The deer scare: it bursts out laughing, turns its head to stare at the
// player for a while, then falls silent and leaves a second object changed.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Transform.h"
#include "engine/assets/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>

namespace Systems::Others::Deer {

class DeerController final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // The animator's identifier of "laught", computed once.
    static const int32_t Laught;

    void StartLaught();
    void StartMoving();
    void StopAll();
    void StartLaughtAndMove();

    bool IsFollowing() const { return m_isFollowing; }

    void OnCreated() override;
    // The stare, after the deer's animator has posed the bone this frame.
    void OnAnimated() override;

private:
    Engine::Ref<Engine::AudioSource> m_deerLaught;
    Engine::Ref<Engine::AudioSource> m_terrorclip;
    Engine::Ref<Engine::Animator> m_animator;       // with a bool "laught"
    Engine::Ref<Engine::Transform> m_boneToFollow;  // turned toward the player
    int32_t m_timeLaughting = 8;                    // seconds, when started by StartLaughtAndMove
    Engine::Ref<Engine::Material> m_unlitMaterial;  // given to m_keyrenderer when the laugh stops
    Engine::Ref<Engine::MeshRenderer> m_keyrenderer;
    Engine::SceneEvent m_onStartLaught;
    Engine::SceneEvent m_onStopLaug;

    bool m_isFollowing = false;
    Engine::Ref<Engine::Transform> m_playerTransform; // found by tag at creation
};

} // namespace Systems::Others::Deer
