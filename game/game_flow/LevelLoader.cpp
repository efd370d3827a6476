/*
 * Hands a scene name to the current SceneManager, which must already exist and carries out the
 * transition.
 */
#include "game/game_flow/LevelLoader.h"

#include "engine/core/Reflect.h"

#include "game/game_flow/SceneManager.h"

void LevelLoader::LoadLevelAsync(std::string _name) {
    Systems::SceneManager::SceneManager::Instance()->LoadLevelAsync(std::move(_name));
}

NODRETH_COMPONENT(LevelLoader) {
    type.Method("LoadLevelAsync", &LevelLoader::LoadLevelAsync);
    // The same check the scene manager puts on its own method, so a wired name with no scene file
    // is caught here too.
    type.ArgumentRule("LoadLevelAsync", Systems::SceneManager::SceneNameRule);
}
