// Re-parents an object in place.
#include "game/encounters/ParentChanger.h"

namespace Systems::Others {

void ParentChanger::OnFirstFrame() {
    if (m_changeAtStart) ChangeParent();
}

void ParentChanger::ChangeParent() { m_target->SetParent(m_fathe.Get(), true); }

} // namespace Systems::Others

NODRETH_COMPONENT(Systems::Others::ParentChanger) {
    using P = Systems::Others::ParentChanger;
    type.Field("m_target", &P::m_target);
    type.Field("m_fathe", &P::m_fathe);
    type.Field("m_changeAtStart", &P::m_changeAtStart);
    type.Method("ChangeParent", &P::ChangeParent);
}
