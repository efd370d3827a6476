// Records in the preferences that the player has finished the game.
#pragma once

#include "engine/core/Component.h"

class SendPlayerPreferences final : public Engine::Component {
public:
    void SetPlayerPrefFinisGame();
};
