// Holds its object at the world's own orientation whatever its parents do
// (a character's light or label that must not swing with the body).
#pragma once

#include "engine/core/Component.h"

namespace Characters {

class LookAt final : public Engine::Component {
public:
    void OnFrame() override;
};

} // namespace Characters
