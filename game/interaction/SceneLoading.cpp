/*
 * Turns a load request into one information line that names the scene; the caller gets nothing
 * back.
 */
#include "game/interaction/SceneLoading.h"

#include "engine/core/Log.h"

namespace Systems::Interaction::SceneLoading {

void LoadLevelAsync(const std::string& name) {
    Engine::Log::Info("No scene manager in the game: scene '" + name + "' is not loaded");
}

} // namespace Systems::Interaction::SceneLoading
