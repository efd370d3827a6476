/*
 * Flips a door between open and closed on each interaction, using the animator's flag as the only
 * record, and checks when the component's rules run that the flag exists.
 */
#include "game/interaction/DoorController.h"

#include "engine/animation/AnimatorController.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"

namespace Systems::Others::Door {

namespace {
const int32_t kIsOpen = Engine::Animator::StringToHash("IsOpen");
}

void DoorController::DoorWasInteracted() {
    Engine::Animator& animator = *m_aniamtorDoor;
    // Read once, before the events: the value written below is the opposite of this one, even if a
    // callback changes the flag meanwhile.
    const bool open = animator.GetBool(kIsOpen);
    if (open) m_onDoorClose.Invoke();
    else m_onDoorOpen.Invoke();
    animator.SetBool(kIsOpen, !open);
}

} // namespace Systems::Others::Door

NODRETH_COMPONENT(Systems::Others::Door::DoorController) {
    using D = Systems::Others::Door::DoorController;
    type.Field("m_aniamtorDoor", &D::m_aniamtorDoor);
    type.Field("m_onDoorOpen", &D::m_onDoorOpen);
    type.Field("m_onDoorClose", &D::m_onDoorClose);
    type.Method("DoorWasInteracted", &D::DoorWasInteracted);
    type.Required("m_aniamtorDoor");
    type.Rule([](const D& self, Engine::RuleReport& report) {
        const Engine::Animator* animator = self.m_aniamtorDoor.TryGet();
        const Engine::AnimatorController* controller = animator ? animator->controller.TryGet() : nullptr;
        // With no animator or controller there is no parameter list to search, so this rule stays
        // silent; the missing animator is covered by Required above.
        if (!controller) return;
        for (const auto& parameter : controller->parameters)
            if (parameter.name == "IsOpen" && parameter.type == Engine::AnimatorParameterType::Bool) return;
        report.Field("m_aniamtorDoor", "its controller has no bool parameter \"IsOpen\"");
    });
}
