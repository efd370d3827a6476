// Lets scene wiring turn the player to face a fixed point of the scene.
#include "game/first_person/CallFocusToTarget.h"

#include "engine/core/Reflect.h"

#include "engine/core/World.h"
#include "game/first_person/PlayerControll.h"

namespace Systems::FocusTarget {

void CallFocusToTarget::OnCreated() {
    m_playerControll = GetWorld().FindFirstActive<Systems::FirstPerson::Scripts::PlayerControll>();
}

void CallFocusToTarget::FocusCamera() { m_playerControll->FocusTarget(m_transformToTarget); }

} // namespace Systems::FocusTarget

NODRETH_COMPONENT(Systems::FocusTarget::CallFocusToTarget) {
    using Systems::FocusTarget::CallFocusToTarget;
    type.Field("m_transformToTarget", &CallFocusToTarget::m_transformToTarget);
    type.Method("FocusCamera", &CallFocusToTarget::FocusCamera);
}
