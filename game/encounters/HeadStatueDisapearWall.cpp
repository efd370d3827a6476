// A one-shot relay on the first note read.
#include "game/encounters/HeadStatueDisapearWall.h"

#include "engine/core/Reflect.h"

namespace Systems::Others {

void HeadStatueDisapearWall::HasReadNote() {
    if (m_hasInvoke) return;
    // Marked first: a wired call that reads the note again must not fire twice.
    m_hasInvoke = true;
    m_onReadNoteFirstTime.Invoke();
}

} // namespace Systems::Others

NODRETH_COMPONENT(Systems::Others::HeadStatueDisapearWall) {
    using W = Systems::Others::HeadStatueDisapearWall;
    type.Field("m_onReadNoteFirstTime", &W::m_onReadNoteFirstTime);
    type.Method("HasReadNote", &W::HasReadNote);
    type.State("HasInvoke", &Systems::Others::HeadStatueDisapearWall::HasInvoke);
}
