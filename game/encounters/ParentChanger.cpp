// Re-parents an object in place.
#include "game/encounters/ParentChanger.h"

#include "engine/core/Reflect.h"

namespace Systems::Others {

void ParentChanger::OnFirstFrame() {
    if (m_changeAtStart) ChangeParent();
}

// The true argument keeps the world placement, so the local one is recomputed: a target at x = 5
// put under an unrotated, unscaled parent at x = 3 gets local x = 2.
void ParentChanger::ChangeParent() { m_target->SetParent(m_fathe.Get(), true); }

} // namespace Systems::Others

NODRETH_COMPONENT(Systems::Others::ParentChanger) {
    using P = Systems::Others::ParentChanger;
    type.Field("m_target", &P::m_target);
    type.Field("m_fathe", &P::m_fathe);
    type.Field("m_changeAtStart", &P::m_changeAtStart);
    type.Method("ChangeParent", &P::ChangeParent);
    type.Required("m_target");
    type.Required("m_fathe");
    // Parenting an object under its own descendant would close a loop in the hierarchy. Empty
    // references pass here, as the Required lines above cover them.
    type.Rule([](const P& self, Engine::RuleReport& report) {
        const Engine::Transform* target = self.m_target.TryGet();
        const Engine::Transform* father = self.m_fathe.TryGet();
        if (target && father && (father == target || father->IsChildOf(*target)))
            report.Field("m_fathe", "is the moved object or one of its children: it cannot become its own parent");
    });
}
