#include "game/interaction/ReactionReactChildrens.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRules.h"

namespace Systems::Interaction::Reactions {

void ReactionReactChildrens::OnCreated() {
    for (Engine::Transform* child : GetTransform().Children()) {
        Engine::Ref<Interaface::IReaction> reaction = child->Object().GetComponent<Interaface::IReaction>();
        // The load refuses a child without one; a group built by code just leaves it out.
        if (reaction.IsValid()) m_reactions.push_back(std::move(reaction));
    }
}

void ReactionReactChildrens::ReactChildrens() { CallLater<&ReactionReactChildrens::ReactChildrensWithDelay>(m_delay); }

void ReactionReactChildrens::ReactChildrensWithDelay() {
    // With a group delay of 1 and member delays of 0 and 0.5, effects come about 1 and 1.5 seconds
    // after ReactChildrens.
    for (const auto& reaction : m_reactions) reaction->React();
}

} // namespace Systems::Interaction::Reactions

NODRETH_COMPONENT(Systems::Interaction::Reactions::ReactionReactChildrens) {
    using R = Systems::Interaction::Reactions::ReactionReactChildrens;
    type.Field("m_delay", &R::m_delay).Seconds().AtLeast(0);
    type.Method("ReactChildrens", &R::ReactChildrens);
    type.DeferredStep("ReactChildrensWithDelay", &R::ReactChildrensWithDelay);
    // Every direct child is a member: one without a reaction is a wiring mistake.
    type.Rule([](const R& self, Engine::RuleReport& report) {
        for (Engine::Transform* child : self.GetTransform().Children())
            if (!child->Object().GetComponent<Systems::Interaction::Interaface::IReaction>())
                report.Whole("child '" + child->Object().Name() + "' of the reaction group carries no reaction");
    });
}
