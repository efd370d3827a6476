// The level HUD's settings button: opens the same settings panel as the menu.
#pragma once

#include "engine/core/Component.h"

namespace HudManager {

class HudManager final : public Engine::Component {
public:
    void OpenPreferences();
};

} // namespace HudManager
