// The deer scare: laugh, stare, fall silent.
#include "game/encounters/DeerController.h"

#include "engine/core/Reflect.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace Systems::Others::Deer {

const int32_t DeerController::Laught = Engine::Animator::StringToHash("laught");

// The player is looked up once and kept, so OnAnimated need not search each frame. An object
// tagged "Player" has to exist by now, as nothing looks again later.
void DeerController::OnCreated() {
    auto player = GetWorld().FindWithTag("Player");
    if (player) m_playerTransform = &player->GetTransform();
}

// Each sound is tested on its own, so a repeated call does not restart one that is still playing.
// The event has no such test and fires on each call.
void DeerController::StartLaught() {
    if (!m_deerLaught->IsPlaying()) m_deerLaught->Play();
    if (!m_terrorclip->IsPlaying()) m_terrorclip->Play();
    m_onStartLaught.Invoke();
}

void DeerController::StartMoving() {
    m_animator->SetBool(Laught, true);
    m_isFollowing = true;
}

// Ends both halves of the scare, whichever of them was started. The material is the lasting
// change: nothing in this class gives m_keyrenderer its earlier one back.
void DeerController::StopAll() {
    m_isFollowing = false;
    m_deerLaught->Stop();
    m_terrorclip->Stop();
    m_animator->SetBool(Laught, false);
    m_keyrenderer->SetMaterial(m_unlitMaterial);
    m_onStopLaug.Invoke();
}

// Sounds and stare begin together, and StopAll follows m_timeLaughting seconds later, 8 unless the
// scene sets another value. StartMoving called on its own has no such end: the stare lasts until
// StopAll is called.
void DeerController::StartLaughtAndMove() {
    StartLaught();
    StartMoving();
    CallLater<&DeerController::StopAll>(static_cast<float>(m_timeLaughting));
}

void DeerController::OnAnimated() {
    if (!m_isFollowing) return;
    // The offset belongs to the deer model: its head bone's forward is not the face's.
    static const Engine::Quaternion kBoneOffset = Engine::Math::Euler(0.0f, 90.0f, -50.0f);
    // Worked out anew from the current positions each time, so the stare follows a player who
    // walks about. The offset is the right-hand factor and acts in the bone's own axes; with the
    // factors swapped it would turn about the world's axes.
    const Engine::Vector3 toPlayer = m_playerTransform->Position() - m_boneToFollow->Position();
    m_boneToFollow->SetRotation(Engine::Math::LookRotation(toPlayer) * kBoneOffset);
}

} // namespace Systems::Others::Deer

NODRETH_COMPONENT(Systems::Others::Deer::DeerController) {
    using D = Systems::Others::Deer::DeerController;
    type.Field("m_deerLaught", &D::m_deerLaught);
    type.Field("m_terrorclip", &D::m_terrorclip);
    type.Field("m_animator", &D::m_animator);
    type.Field("m_boneToFollow", &D::m_boneToFollow);
    type.Field("m_timeLaughting", &D::m_timeLaughting).Seconds().Between(0, 3600);
    type.Field("m_unlitMaterial", &D::m_unlitMaterial);
    type.Field("m_keyrenderer", &D::m_keyrenderer);
    type.Field("m_onStartLaught", &D::m_onStartLaught);
    type.Field("m_onStopLaug", &D::m_onStopLaug);
    type.Method("StartLaught", &D::StartLaught);
    type.Method("StartMoving", &D::StartMoving);
    type.Method("StopAll", &D::StopAll);
    type.Method("StartLaughtAndMove", &D::StartLaughtAndMove);
    for (const char* field : {"m_deerLaught", "m_terrorclip", "m_animator", "m_boneToFollow", "m_unlitMaterial", "m_keyrenderer"})
        type.Required(field);
    type.State("IsFollowing", &Systems::Others::Deer::DeerController::IsFollowing);
}
