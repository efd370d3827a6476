// The character viewer: the menu's buttons play the monster's animations,
// turn its head to points of the room, switch the deer's look and hide
// them; the monster, walking by its clips' own motion, is brought back to
// the origin when it strays too far.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Transform.h"
#include "engine/assets/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <cstdint>
#include <optional>
#include <vector>

class CharactersManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    static constexpr float kLeash = 100.0f; // world units from the origin

    // The controllers' identifiers of their parameter names, computed once.
    static const int32_t m_hasNodreth_Walking;
    static const int32_t m_hasNodreth_runTwo;
    static const int32_t m_hasNodreth_attack;
    static const int32_t m_hasNodreth_dance;
    static const int32_t m_hasNodreth_idle;
    static const int32_t m_hashDeer_laugh;

    float distance = 0.0f; // the monster's distance from the origin, after the last frame

    void AnimationIdle();
    void AnimationWalk();
    void AnimationRunTwo();
    void AnimationAttack();
    void AnimationDance();
    void HideAllParents();
    void HeadLookRandom();
    void ChangeMeshDeer(bool _isGood);

    void OnLateFrame() override;
    // Keeps the head where the last turn left it, over the idle clip's pose.
    void OnAnimated() override;

private:
    void RestartTransform();
    void SetAllBoolToFalse();
    Engine::Routine LookAtPlayer();

    Engine::Ref<Engine::Animator> m_nodrethAnimator;
    Engine::Ref<Engine::Animator> m_deerAnimator;
    Engine::Ref<Engine::Transform> m_nodrethTransform;
    Engine::Ref<Engine::Transform> m_headTransform;
    Engine::Ref<Engine::SkinnedMeshRenderer> m_deerMesh;
    Engine::Ref<Engine::Material> m_deerMaterialEvil;
    Engine::Ref<Engine::Material> m_deerMaterialGood;
    Engine::SceneEvent m_onHideAll;
    std::vector<Engine::Ref<Engine::Transform>> m_transformToHeadLook; // at least one for HeadLookRandom

    std::optional<Engine::Quaternion> m_heldHeadRotation; // world rotation the last head turn set
};
