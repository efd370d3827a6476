// A reaction group: fires the reactions of its direct children, after its own delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "game/interaction/IReaction.h"

#include <vector>

namespace Systems::Interaction::Reactions {

// Members are the first reaction of each direct child, in child order,
// collected once when the group is created: grandchildren, reactions on the
// group's own object and children added later are not members. A member's
// effect comes m_delay plus its own delay after ReactChildrens.
class ReactionReactChildrens final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void ReactChildrens();

    const std::vector<Engine::Ref<Interaface::IReaction>>& Reactions() const { return m_reactions; }

    void OnCreated() override;

private:
    void ReactChildrensWithDelay();

    float m_delay = 0.0f; // seconds

    std::vector<Engine::Ref<Interaface::IReaction>> m_reactions;
};

} // namespace Systems::Interaction::Reactions
