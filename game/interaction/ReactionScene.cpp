/*
 * Asks the scene manager to load a named scene after a delay. The name is checked by the rule
 * below, while the manager is looked up only when the step runs.
 */
#include "game/interaction/ReactionScene.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeRules.h"
#include "engine/scene/SceneFile.h"
#include "game/game_flow/SceneManager.h"

namespace Systems::Interaction::Reactions {

void ReactionScene::React() { CallLater<&ReactionScene::ReactWithDelay>(m_dealy); }

// With no manager the step ends after one log line and the current scene stays.
void ReactionScene::ReactWithDelay() {
    // A scene tried on its own, without the boot scene's manager, says so and stays.
    if (Engine::Ref<SceneManager::SceneManager> manager = SceneManager::SceneManager::Instance())
        manager->LoadLevelAsync(m_sceneToLoad);
    else
        Engine::Log::Info("No scene manager to load \"" + m_sceneToLoad + "\"");
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionScene) {
    using R = Systems::Interaction::Reactions::ReactionScene;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_sceneToLoad", &R::m_sceneToLoad);
    type.Field("m_dealy", &R::m_dealy).Seconds().AtLeast(0);
    type.DeferredStep("ReactWithDelay", &R::ReactWithDelay);
    // An empty name is caught first and gets its own message; any other name is checked against
    // the scene files, and the reason left in why is reported on the field.
    type.Rule([](const R& self, Engine::RuleReport& report) {
        std::string why;
        if (self.m_sceneToLoad.empty()) report.Field("m_sceneToLoad", "names no scene");
        else if (!Engine::SceneFileExists(self.m_sceneToLoad, why)) report.Field("m_sceneToLoad", why);
    });
}
