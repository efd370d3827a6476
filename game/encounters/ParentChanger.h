// Moves an object under another parent without moving it in the world,
// before the first frame or when the scene asks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Transform.h"

namespace Systems::Others {

class ParentChanger final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void ChangeParent();

    void OnFirstFrame() override;

private:
    Engine::Ref<Engine::Transform> m_target; // the object to move
    Engine::Ref<Engine::Transform> m_fathe;  // its new parent
    bool m_changeAtStart = true;
};

} // namespace Systems::Others
