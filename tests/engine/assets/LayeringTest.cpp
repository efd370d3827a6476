// The layering rules in one place a reader can find them. The build already
// enforces which folder may include which (cmake/Folders.cmake gives each
// folder an include root holding only the folders it may use); this test says
// the rules that matter most in words, and catches the one the build cannot:
// an include written relative to a file, which bypasses the include roots.
//
//   - engine/ never includes game/;
//   - no headless folder includes engine/gl: a run with no window builds and
//     runs the same physics, navigation, animation and UI as the game;
//   - only engine/platform and engine/gl talk to SDL2 and the GL loader, in
//     the engine and in app/ alike (the window, the sound device and the
//     context are the platform's).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSource = std::filesystem::path(NODRETH_SOURCE_DIR);

struct Rule {
    const char* what;
    const char* forbidden;               // text an include line must not hold
    std::vector<std::string> exempt;     // folders (or files) the rule leaves out
};

TEST(Layering, EngineFoldersKeepToTheirLayers) {
    const std::vector<Rule> rules = {
        {"engine never includes game", "#include \"game/", {"app"}},
        {"headless folders never include the GL folder", "#include \"engine/gl/", {"engine/gl", "app"}},
        {"only the platform and GL folders use SDL2", "#include <SDL", {"engine/platform", "engine/gl"}},
        {"only the platform and GL folders use the GL loader", "#include <epoxy/", {"engine/platform", "engine/gl"}},
        {"includes name their folder from the source root", "#include \"../", {}},
    };
    int checked = 0;
    std::vector<std::filesystem::path> files;
    for (const char* root : {"engine", "app"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / root))
            if (entry.is_regular_file()) files.push_back(entry.path());
    for (const auto& path : files) {
        const std::string relative = std::filesystem::relative(path, kSource).generic_string();
        // "engine/gl", or "app" for the programs' own folder.
        const size_t cut = relative.starts_with("engine/") ? relative.find('/', 7) : relative.find('/');
        const std::string folder = relative.substr(0, cut);
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (const Rule& rule : rules) {
                bool exempt = false;
                for (const std::string& e : rule.exempt) exempt = exempt || e == folder || e == relative;
                if (exempt) continue;
                EXPECT_EQ(line.find(rule.forbidden), std::string::npos)
                    << rule.what << ": " << relative << ":" << number << ": " << line;
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
