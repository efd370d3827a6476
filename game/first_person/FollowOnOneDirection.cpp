// Keeps an object at its starting offset from a target, along chosen world axes only.
#include "game/first_person/FollowOnOneDirection.h"

#include "engine/core/Reflect.h"

#include "engine/core/Transform.h"

namespace Systems::Follow {

void FollowOnOneDirection::OnFirstFrame() {
    // Measured between world positions, and it replaces any value m_offset was given as a field.
    m_offset = GetTransform().Position() - m_targetTransform->Position();
}

void FollowOnOneDirection::OnFrame() {
    const Engine::Vector3 wanted = m_targetTransform->Position() + m_offset;
    // Starts from the current position, so axes that do not follow keep whatever else moved them.
    // With an offset of (3, 5, 4) and only x on, a target at (10, 0, 2) takes an object at (4, 5,
    // 6) to (13, 5, 6).
    Engine::Vector3 position = GetTransform().Position();
    if (m_xFollow) position.x = wanted.x;
    if (m_yFollow) position.y = wanted.y;
    if (m_zFollow) position.z = wanted.z;
    GetTransform().SetPosition(position);
}

} // namespace Systems::Follow

NODRETH_COMPONENT(Systems::Follow::FollowOnOneDirection) {
    using Systems::Follow::FollowOnOneDirection;
    type.Field("m_xFollow", &FollowOnOneDirection::m_xFollow);
    type.Field("m_yFollow", &FollowOnOneDirection::m_yFollow);
    type.Field("m_zFollow", &FollowOnOneDirection::m_zFollow);
    type.Field("m_targetTransform", &FollowOnOneDirection::m_targetTransform);
    type.Field("m_offset", &FollowOnOneDirection::m_offset);
}
