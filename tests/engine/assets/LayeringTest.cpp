// The headless layers never reach into drawing: a run with no window builds
// and runs the same physics, navigation, animation and UI as the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Layering, NoHeadlessLayerIncludesTheRenderer) {
    const std::filesystem::path engine = std::filesystem::path(NODRETH_SOURCE_DIR) / "engine";
    int checked = 0;
    for (const char* layer : {"core", "math", "assets", "scene", "physics", "navigation", "animation", "audio", "ui",
                              "input", "prefs", "services"}) {
        if (!std::filesystem::exists(engine / layer)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(engine / layer)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                EXPECT_EQ(line.find("#include \"engine/render/"), std::string::npos)
                    << entry.path().string() << ":" << number << ": " << line;
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

} // namespace
