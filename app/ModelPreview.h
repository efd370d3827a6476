// An artist's check of one model without a scene: `nodreth --model
// assets/models/X.glb [--clip NAME]` shows it turning under a light on a
// floor, playing the clip (the first one when none is named).
#pragma once

#include <string>

namespace Engine {
class World;
}

namespace App {

// False (and `error`) when the file is no model or has no such clip.
bool BuildModelPreview(Engine::World& world, const std::string& file, const std::string& clip, std::string& error);

} // namespace App
