#include "engine/scenario/Validate.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/core/JsonRead.h"
#include "engine/scenario/Scenario.h"
#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Engine {

namespace {

bool IsDataFile(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".json") return true;
    for (const TypeInfo* t : TypeRegistry::Instance().All())
        if (t->category == TypeCategory::Asset && std::find(t->extensions.begin(), t->extensions.end(), ext) != t->extensions.end())
            return true;
    return false;
}

// Scenario files (tests/scenarios/*.json) hold "scene" and "steps".
bool LooksLikeScenario(const fs::path& p) {
    if (p.extension() != ".json") return false;
    nlohmann::json doc;
    ErrorList ignored; // a broken file is reported by whichever reader takes it
    return Json::ReadFile(p.string(), FileKind::Scenario, doc, ignored) && doc.is_object() && doc.contains("steps") && doc.contains("scene") &&
           !doc.contains("type");
}

} // namespace

std::vector<std::string> DataFilesUnder(const std::string& directory) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(directory, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && IsDataFile(it->path())) {
            // Named as the user would type them: relative to here when inside it.
            const fs::path shown = fs::proximate(it->path(), ec);
            out.push_back(ec ? it->path().string() : shown.string());
        }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::vector<LoadError> ValidateOne(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {{path, "", "no such file"}};
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    const bool isScene = absolute.parent_path().filename() == "scenes" && absolute.extension() == ".json";
    if (isScene) {
        // Built in a scratch world, exactly as a load would, and thrown away.
        World scratch;
        SceneBuild build(scratch, ParseSceneFile(absolute.string(), path));
        build.Run();
        return build.Errors().Errors();
    }
    if (LooksLikeScenario(absolute)) {
        Scenario::File file;
        ErrorList errors;
        Scenario::Read(path, file, errors);
        return errors.Errors();
    }
    // An asset is named by its path under assets/; a file outside it is read as if it were inside.
    const fs::path root = fs::weakly_canonical(Assets::Root(), ec);
    const fs::path real = fs::weakly_canonical(absolute, ec);
    const std::string r = real.string(), rr = root.string() + "/";
    ErrorList errors(path);
    if (r.compare(0, rr.size(), rr) == 0) {
        Assets::Check(r.substr(rr.size()), errors);
    } else {
        const std::string previous = Assets::Root();
        Assets::SetRoot(real.parent_path().string());
        Assets::Check(real.filename().string(), errors);
        Assets::SetRoot(previous);
    }
    std::vector<LoadError> out = errors.Errors();
    for (auto& e : out) e.file = path;
    return out;
}

} // namespace

std::vector<LoadError> ValidateFile(const std::string& path) {
    // A reader that still throws must not cost a whole-project check every
    // other file's errors.
    try {
        return ValidateOne(path);
    } catch (const std::exception& e) {
        return {{path, "", std::string("could not be checked: ") + e.what()}};
    }
}

} // namespace Engine
