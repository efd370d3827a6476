// Keeps an object at its starting offset from a target, along chosen world axes only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Systems::Follow {

class FollowOnOneDirection : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool m_xFollow = false; // world axes that follow the target
    bool m_yFollow = false;
    bool m_zFollow = false;
    Engine::Ref<Engine::Transform> m_targetTransform;
    Engine::Vector3 m_offset{0.0f}; // world units; taken before the first frame
};

} // namespace Systems::Follow
