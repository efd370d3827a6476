/*
 * Gathers the children's reactions into a list at creation, then on request waits once and calls
 * React on each in order. The members keep their own timing, so the group does not wait for one to
 * finish before starting the next.
 */
#include "game/interaction/ReactionReactChildrens.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Systems::Interaction::Reactions {

void ReactionReactChildrens::OnCreated() {
    for (Engine::Transform* child : GetTransform().Children()) {
        Engine::Ref<Interaface::IReaction> reaction = child->Object().GetComponent<Interaface::IReaction>();
        if (!reaction.IsValid()) {
            // Left out rather than kept as a hole that would stop the members after it.
            Engine::Log::Warning(Describe() + ": child '" + child->Object().Name() +
                                 "' carries no reaction and is not a member");
            continue;
        }
        m_reactions.push_back(std::move(reaction));
    }
}

// The group does not implement IReaction, so a group nested under another is not itself a member.
void ReactionReactChildrens::ReactChildrens() { CallLater("ReactChildrensWithDelay", m_delay); }

void ReactionReactChildrens::ReactChildrensWithDelay() {
    // With a group delay of 1 and member delays of 0 and 0.5, effects come about 1 and 1.5 seconds
    // after ReactChildrens.
    for (const auto& reaction : m_reactions) reaction->React();
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionReactChildrens) {
    using R = Systems::Interaction::Reactions::ReactionReactChildrens;
    type.Field("m_delay", &R::m_delay);
    type.Method("ReactChildrens", &R::ReactChildrens);
    type.Method("ReactChildrensWithDelay", &R::ReactChildrensWithDelay);
}
