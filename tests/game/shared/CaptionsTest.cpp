// Captions for sounds played headless through the real binary: off by
// default, the growl's caption in the frame the growl starts, in Spanish on
// a Spanish device, gone after its 3 s; the breathing captioned only when it
// changes.
#include "tests/support/ScenarioRun.h"

#include <gtest/gtest.h>

namespace {

using Testing::json;

json First(const Testing::Outcome& r, const std::string& event, const std::string& object) {
    for (const auto& e : r.Of(event))
        if (e.value("object", "") == object) return e;
    ADD_FAILURE() << "no " << event << " of " << object;
    return json::object({{"t", 0.0}, {"frame", 0}});
}

} // namespace

TEST(Captions, TheGrowlsCaptionShowsInItsFrameInSpanishAndGoesAfterItsTime) {
    const auto r = Testing::PlayScenario("captions_growl");
    std::vector<json> growls;
    for (const auto& s : r.Of("sound"))
        if (s["clip"] == "monster_growl") growls.push_back(s);
    ASSERT_EQ(growls.size(), 2u);
    const json shown = First(r, "shown", "LevelHud/Caption"), hidden = First(r, "hidden", "LevelHud/Caption");
    EXPECT_EQ(shown["frame"], growls[1]["frame"]) << "the first growl, with captions off, showed nothing";
    EXPECT_NEAR(hidden["t"].get<double>() - shown["t"].get<double>(), 3.0, 1e-4);
    for (const auto& e : r.Of("expect")) EXPECT_TRUE(e["passed"].get<bool>()) << e.dump();
}

TEST(Captions, BreathingIsCaptionedWhenItChangesNotAtEveryBreath) {
    const auto r = Testing::PlayScenario("captions_breathing");
    for (const auto& e : r.Of("expect")) EXPECT_TRUE(e["passed"].get<bool>()) << e.dump();
}
