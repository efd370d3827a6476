// The first start's choice of graphics quality from its first drawn frames,
// and what each preset draws.
#include "engine/render/GraphicsQuality.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Engine::GraphicsQuality;
using Engine::QualityProbe;

// Feeds frames until the probe decides; nullopt if it never does.
std::optional<GraphicsQuality> Decide(const std::vector<double>& frames) {
    // A new probe for each list keeps one case's frames out of the next. Feeding stops at the
    // first answer, so later frames in the list go unused.
    QualityProbe probe;
    for (double ms : frames)
        if (auto chosen = probe.Add(ms)) return chosen;
    return std::nullopt;
}

std::vector<double> Frames(double loading, double steady) {
    std::vector<double> frames(QualityProbe::kSkipped, loading);
    // resize keeps the loading frames already there and fills only the new places with `steady`,
    // which gives exactly as many frames as the probe needs to decide.
    frames.resize(QualityProbe::kSkipped + QualityProbe::kMeasured, steady);
    return frames;
}

TEST(QualityProbe, TheMedianOfTheFramesAfterLoadingPicksThePreset) {
    struct Case {
        const char* device;
        std::vector<double> frames;
        GraphicsQuality expected;
    };
    std::vector<double> spiky = Frames(400.0, 15.0);
    // Both hitches are placed after the skipped frames, so they do count. They would pull an
    // average up, but the median stays at 15 while the steady frames outnumber them.
    spiky[QualityProbe::kSkipped + 1] = 300.0; // a hitch while a sound decodes
    spiky[QualityProbe::kSkipped + 4] = 250.0;
    const Case cases[] = {
        {"a desktop GPU, slow only while the scene loads", Frames(500.0, 4.0), GraphicsQuality::High},
        {"just inside High's budget", Frames(500.0, QualityProbe::kHighBudget), GraphicsQuality::High},
        {"a mid phone", Frames(50.0, 30.0), GraphicsQuality::Medium},
        {"a slow phone's browser", Frames(50.0, 120.0), GraphicsQuality::Low},
        {"two hitches do not move the median", spiky, GraphicsQuality::High},
    };
    // An undecided probe gives nullopt, which equals no preset, so that fails here too.
    for (const Case& c : cases) EXPECT_EQ(Decide(c.frames), c.expected) << c.device;
}

TEST(QualityProbe, DecidesOnceAfterEnoughFramesAndNeverAgain) {
    QualityProbe probe;
    // This stops one frame short of the total, so an answer that comes too early fails with its
    // index. The next call supplies the last frame.
    for (int i = 0; i < QualityProbe::kSkipped + QualityProbe::kMeasured - 1; ++i) EXPECT_FALSE(probe.Add(100.0)) << i;
    EXPECT_EQ(probe.Add(100.0), GraphicsQuality::Low);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(probe.Add(1.0)) << "a later fast frame changes nothing";
}

TEST(GraphicsQualityPresets, LowerPresetsDrawFewerPixelsAndShadowsAndOnlyStoredPresetsCount) {
    // The scales 0.5, 0.75 and 1 are exact in binary, so comparing them with plain equality is
    // sound.
    const auto low = Engine::PresetFor(GraphicsQuality::Low), medium = Engine::PresetFor(GraphicsQuality::Medium),
               high = Engine::PresetFor(GraphicsQuality::High);
    EXPECT_EQ(low.renderScale, 0.5f);
    EXPECT_EQ(medium.renderScale, 0.75f);
    EXPECT_EQ(high.renderScale, 1.0f);
    EXPECT_EQ(low.shadowMaps, 1) << "the lamp's only";
    EXPECT_EQ(medium.shadowMaps, 2);
    EXPECT_TRUE(low.vertexFog);
    EXPECT_FALSE(high.vertexFog);
    EXPECT_LT(low.shadowSize, high.shadowSize);
    // Only 0 to 2 name a preset. Any other stored number must give an empty result and not be cast
    // to a preset that does not exist.
    for (int value : {-1, 3, 100}) EXPECT_FALSE(Engine::QualityFromStored(value)) << value;
    for (int value : {0, 1, 2}) EXPECT_EQ(Engine::QualityFromStored(value), static_cast<GraphicsQuality>(value));
}

} // namespace
