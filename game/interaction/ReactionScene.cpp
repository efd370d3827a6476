#include "game/interaction/ReactionScene.h"

#include "game/interaction/SceneLoading.h"

namespace Systems::Interaction::Reactions {

void ReactionScene::React() { CallLater("ReactWithDelay", m_dealy); }

void ReactionScene::ReactWithDelay() { SceneLoading::LoadLevelAsync(m_sceneToLoad); }

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionScene) {
    using R = Systems::Interaction::Reactions::ReactionScene;
    type.Base<Systems::Interaction::Interaface::IReaction>();
    type.Field("m_sceneToLoad", &R::m_sceneToLoad);
    type.Field("m_dealy", &R::m_dealy);
    type.Method("ReactWithDelay", &R::ReactWithDelay);
}
