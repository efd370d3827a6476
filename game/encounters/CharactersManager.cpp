// The character viewer's controls.
#include "game/encounters/CharactersManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/shared/ExtensionMethods.h"

const int32_t CharactersManager::m_hasNodreth_Walking = Engine::Animator::StringToHash("walking");
const int32_t CharactersManager::m_hasNodreth_runTwo = Engine::Animator::StringToHash("run2");
const int32_t CharactersManager::m_hasNodreth_attack = Engine::Animator::StringToHash("attack");
const int32_t CharactersManager::m_hasNodreth_dance = Engine::Animator::StringToHash("dance");
const int32_t CharactersManager::m_hasNodreth_idle = Engine::Animator::StringToHash("idle");
// The string must match the controller's parameter letter for letter, so "laught" stays as
// spelled; DeerController hashes the same word.
const int32_t CharactersManager::m_hashDeer_laugh = Engine::Animator::StringToHash("laught");

// Idle is fired as a trigger, while walk and run are bools that stay set until the next animation
// call clears them through SetAllBoolToFalse.
void CharactersManager::AnimationIdle() {
    RestartTransform();
    SetAllBoolToFalse();
    m_nodrethAnimator->SetTrigger(m_hasNodreth_idle);
}

// The clearing has to come before the set: run last, SetAllBoolToFalse would switch the walk off
// again at once.
void CharactersManager::AnimationWalk() {
    RestartTransform();
    SetAllBoolToFalse();
    m_nodrethAnimator->SetBool(m_hasNodreth_Walking, true);
}

void CharactersManager::AnimationRunTwo() {
    RestartTransform();
    SetAllBoolToFalse();
    m_nodrethAnimator->SetBool(m_hasNodreth_runTwo, true);
}

void CharactersManager::AnimationAttack() {
    RestartTransform();
    SetAllBoolToFalse();
    m_nodrethAnimator->SetBool(m_hasNodreth_attack, true);
}

void CharactersManager::AnimationDance() {
    RestartTransform();
    SetAllBoolToFalse();
    m_nodrethAnimator->SetBool(m_hasNodreth_dance, true);
}

// What gets hidden is decided by the calls wired to m_onHideAll. Only the monster's position is
// put back here; its rotation waits for RestartTransform in the next animation call.
void CharactersManager::HideAllParents() {
    m_onHideAll.Invoke();
    m_nodrethTransform->SetPosition(Engine::Vector3(0.0f));
}

// A turn still under way is stopped first, or two routines would write the head's rotation and
// m_heldHeadRotation in the same frame. StopAllRoutines is not limited to LookAtPlayer, so another
// routine added to this component would be ended by this call as well.
void CharactersManager::HeadLookRandom() {
    StopAllRoutines();
    StartRoutine(LookAtPlayer());
}

// Material and laugh change together: true gives the good material with the laugh off, false the
// evil material with the laugh on.
void CharactersManager::ChangeMeshDeer(bool _isGood) {
    m_deerMesh->SetMaterial(_isGood ? m_deerMaterialGood : m_deerMaterialEvil);
    m_deerAnimator->SetBool(m_hashDeer_laugh, !_isGood);
}

void CharactersManager::OnLateFrame() {
    const Engine::Vector3 position = m_nodrethTransform->Position();
    // Measured before the leash test and not again after the move, so on the frame of a reset it
    // still holds the value above 100. At (60, 0, 80) the length is exactly 100 and the monster
    // stays; at (60, 0, 81) it is about 100.8 and the monster goes back.
    distance = Engine::Math::Length(position);
    if (distance > kLeash) {
        // Root motion off while it is put back, so this frame's motion cannot undo the move.
        m_nodrethAnimator->applyRootMotion = false;
        m_nodrethTransform->SetPosition(Engine::Vector3(0.0f));
        m_nodrethAnimator->applyRootMotion = true;
    }
}

void CharactersManager::OnAnimated() {
    // The animator poses the head every frame; the turn's last rotation stays.
    if (m_heldHeadRotation) m_headTransform->SetRotation(*m_heldHeadRotation);
}

// Turns the monster back to its neutral rotation without moving it, so a new animation starts
// where the last one left off.
void CharactersManager::RestartTransform() { m_nodrethTransform->SetRotation(Engine::Math::Identity()); }

void CharactersManager::SetAllBoolToFalse() {
    m_nodrethAnimator->ResetTrigger(m_hasNodreth_dance);
    m_nodrethAnimator->ResetTrigger(m_hasNodreth_idle);
    m_nodrethAnimator->ResetTrigger(m_hasNodreth_attack);
    m_nodrethAnimator->SetBool(m_hasNodreth_Walking, false);
    m_nodrethAnimator->SetBool(m_hasNodreth_runTwo, false);
}

// Start and target are taken once, before the first step: a point that moves during the turn is
// not followed.
Engine::Routine CharactersManager::LookAtPlayer() {
    const Engine::Ref<Engine::Transform> point =
        Systems::ExtensionMethods::ExtensionMethods::GetRandomTransform(m_transformToHeadLook, "m_transformToHeadLook");
    // An empty list is refused when the scene loads; a point gone since leaves the head as it is.
    if (!point) co_return;
    Engine::Transform& head = *m_headTransform;
    const Engine::Quaternion start = head.Rotation();
    // The -90 degree roll is the right-hand factor, so it acts in the head's own axes and stays
    // the same whichever way the head looks.
    const Engine::Quaternion target =
        Engine::Math::LookRotation(point->Position() - head.Position()) * Engine::Math::Euler(0.0f, 0.0f, -90.0f);
    // The factor 2 * t spreads the blend over half a second: at t = 0.25 it is 0.5, halfway. Each
    // step also stores the rotation, because OnAnimated writes it back over the animator's pose;
    // setting the transform alone would not last.
    for (float t = 0.0f; t <= 0.5f; t += Engine::Time::DeltaTime()) {
        m_heldHeadRotation = Engine::Math::Lerp(start, target, 2.0f * t);
        head.SetRotation(*m_heldHeadRotation);
        co_await Engine::NextFrame();
    }
}

NODRETH_COMPONENT(CharactersManager) {
    type.Field("m_nodrethAnimator", &CharactersManager::m_nodrethAnimator);
    type.Field("m_deerAnimator", &CharactersManager::m_deerAnimator);
    type.Field("m_nodrethTransform", &CharactersManager::m_nodrethTransform);
    type.Field("m_headTransform", &CharactersManager::m_headTransform);
    type.Field("m_deerMesh", &CharactersManager::m_deerMesh);
    type.Field("m_deerMaterialEvil", &CharactersManager::m_deerMaterialEvil);
    type.Field("m_deerMaterialGood", &CharactersManager::m_deerMaterialGood);
    type.Field("m_onHideAll", &CharactersManager::m_onHideAll);
    type.Field("m_transformToHeadLook", &CharactersManager::m_transformToHeadLook);
    type.Field("distance", &CharactersManager::distance).WorldUnits().AnyValue(); // measured after every frame; scenarios read it
    type.Method("AnimationIdle", &CharactersManager::AnimationIdle);
    type.Method("AnimationWalk", &CharactersManager::AnimationWalk);
    type.Method("AnimationRunTwo", &CharactersManager::AnimationRunTwo);
    type.Method("AnimationAttack", &CharactersManager::AnimationAttack);
    type.Method("AnimationDance", &CharactersManager::AnimationDance);
    type.Method("HideAllParents", &CharactersManager::HideAllParents);
    type.Method("HeadLookRandom", &CharactersManager::HeadLookRandom);
    type.Method("ChangeMeshDeer", &CharactersManager::ChangeMeshDeer);
    // The methods above use the animators, transforms and mesh without testing them, so the scene
    // has to set each one. m_onHideAll is not required.
    for (const char* field : {"m_nodrethAnimator", "m_deerAnimator", "m_nodrethTransform", "m_headTransform", "m_deerMesh",
                              "m_deerMaterialEvil", "m_deerMaterialGood", "m_transformToHeadLook"})
        type.Required(field);
    // The head turn picks one of these: with none it has nowhere to look.
    type.Size("m_transformToHeadLook", 1, 64);
}
