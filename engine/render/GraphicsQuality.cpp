/*
 * Maps a quality level to its drawing settings, admits stored integers only in the enum's range,
 * and picks a level from the median of measured frame times.
 */
#include "engine/render/GraphicsQuality.h"

#include <algorithm>

namespace Engine {

QualityPreset PresetFor(GraphicsQuality quality) {
    switch (quality) {
    case GraphicsQuality::Low: return {0.5f, 1, 512, true};
    case GraphicsQuality::Medium: return {0.75f, 2, 768, false};
    // Leaves the switch for the return below, which also serves any value outside the enum.
    case GraphicsQuality::High: break;
    }
    return {1.0f, 2, 1024, false};
}

std::optional<GraphicsQuality> QualityFromStored(int32_t value) {
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<GraphicsQuality>(value);
}

std::optional<GraphicsQuality> QualityProbe::Add(double milliseconds) {
    if (m_done || ++m_seen <= kSkipped) return std::nullopt;
    m_samples.push_back(milliseconds);
    if (static_cast<int>(m_samples.size()) < kMeasured) return std::nullopt;
    m_done = true;
    // Partial ordering is enough: index 4 gets the fifth smallest of nine, so up to four slow
    // outliers cannot become the median.
    std::nth_element(m_samples.begin(), m_samples.begin() + kMeasured / 2, m_samples.end());
    return Choose(m_samples[kMeasured / 2]);
}

GraphicsQuality QualityProbe::Choose(double medianMilliseconds) {
    if (medianMilliseconds <= kHighBudget) return GraphicsQuality::High;
    if (medianMilliseconds <= kMediumBudget) return GraphicsQuality::Medium;
    return GraphicsQuality::Low;
}

} // namespace Engine
