// Lets scene wiring turn the player to face a fixed point of the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Ref.h"

namespace Systems::FirstPerson::Scripts {
class PlayerControll;
}

namespace Systems::FocusTarget {

class CallFocusToTarget : public Engine::Component {
    NODRETH_REFLECTED
public:
    void FocusCamera();

    void OnCreated() override;

private:
    Engine::Ref<Engine::Transform> m_transformToTarget; // the point to face
    Engine::Ref<Systems::FirstPerson::Scripts::PlayerControll> m_playerControll; // found at creation
};

} // namespace Systems::FocusTarget
