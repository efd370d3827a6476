// Opens or closes a door by toggling its animator's "IsOpen" flag.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Others::Door {

// The door keeps no state of its own: "IsOpen" is the door's state.
class DoorController final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // Raises the event first, so its callbacks still read the old "IsOpen".
    void DoorWasInteracted();

private:
    Engine::Ref<Engine::Animator> m_aniamtorDoor; // has the bool parameter "IsOpen"
    Engine::SceneEvent m_onDoorOpen;  // the door starts to open
    Engine::SceneEvent m_onDoorClose; // the door starts to close
};

} // namespace Systems::Others::Door
