// A one-shot relay: the first note read fires its event, later ones nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"

namespace Systems::Others {

class HeadStatueDisapearWall final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void HasReadNote();
    bool HasInvoke() const { return m_hasInvoke; }

private:
    Engine::SceneEvent m_onReadNoteFirstTime;
    bool m_hasInvoke = false;
};

} // namespace Systems::Others
