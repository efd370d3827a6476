// Keeps its object, children included, across scene loads.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"

namespace Systems::SceneManager {

class DDOL final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnCreated() override;
};

} // namespace Systems::SceneManager
