// Lets a scene's controls ask for a scene change: the scene manager lives
// on a kept object of the boot scene, out of reach of a scene's own wiring,
// so a button calls this and it passes the name on.
#pragma once

#include "engine/core/Component.h"

#include <string>

class LevelLoader final : public Engine::Component {
public:
    void LoadLevelAsync(std::string _name);
};
