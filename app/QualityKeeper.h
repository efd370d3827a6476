// Keeps the world's graphics quality on the player's stored choice, and on
// the first start (no choice stored yet) measures the first drawn frames at
// High and stores the preset they call for: a phone that draws slowly starts
// on Low, and the choice is remembered from then on.
#pragma once

#include "engine/core/World.h"
#include "engine/render/GraphicsQuality.h"

namespace App {

class QualityKeeper {
public:
    // `measure`: whether a first start may measure (not in scenario or
    // screenshot runs, whose pictures must not depend on the machine).
    explicit QualityKeeper(bool measure) : m_measure(measure) {}

    // Before each frame: the store's choice, which the settings panel may have changed.
    void BeforeFrame(Engine::World& world) const;
    // True while the next frame is being measured: the caller waits for the
    // GPU to finish it and reports its milliseconds to AfterFrame.
    bool Measuring() const;
    void AfterFrame(Engine::World& world, double milliseconds);

private:
    bool m_measure;
    Engine::QualityProbe m_probe;
};

} // namespace App
