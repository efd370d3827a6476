// The HUD's run and walk buttons: announce the player's choice of pace.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Systems::FirstPerson::Scripts::Ui {

class PlayerUiManager : public Engine::Component {
public:
    using PlayerChangeSpeed = void();

    // Class-wide: the player controller and the breathing sounds follow them.
    static Engine::Event<PlayerChangeSpeed> OnPlayerRun;
    static Engine::Event<PlayerChangeSpeed> OnPlayerWalk;

    void ChangeRun();  // the run button
    void ChangeWalk(); // the walk button
};

} // namespace Systems::FirstPerson::Scripts::Ui
