// Counts the seconds of scaled time spent in the level while enabled.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

class SecondsCounter final : public Engine::Component {
public:
    float currentSeconds = 0.0f;

    // Whole seconds, halves to the even neighbour (2.5 reads 2, 3.5 reads 4).
    int32_t SecondsLevelPlayed() const;

    void OnFrame() override;
};
