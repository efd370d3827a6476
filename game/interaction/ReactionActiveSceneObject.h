// Shows or hides an object after a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneObject.h"
#include "game/interaction/IReaction.h"

namespace Systems::Interaction::Reactions {

class ReactionActiveSceneObject final : public Engine::Component, public Interaface::IReaction {
    NODRETH_REFLECTED
public:
    void React() override;

private:
    void SetState();

    Engine::Ref<Engine::SceneObject> m_targetSceneObject;
    bool m_targetState = false;  // shown (true) or hidden
    float m_delayedTime = 0.0f;  // seconds
};

} // namespace Systems::Interaction::Reactions
