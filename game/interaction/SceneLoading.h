// Where reactions reach the scene manager: until it exists in the game, a load logs one line and does nothing.
#pragma once

#include <string>

namespace Systems::Interaction::SceneLoading {

// Asks SceneManager::Instance to load the named scene behind its fade.
void LoadLevelAsync(const std::string& name);

} // namespace Systems::Interaction::SceneLoading
