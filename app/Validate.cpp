// `nodreth validate`: checks scene and asset files and prints every error,
// one per line; exits 1 when there is any.
#include "app/Options.h"

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scenario/Validate.h"

#include <cstdio>

namespace App {

int RunValidate(const Options& options) {
    std::vector<std::string> files = options.files;
    if (files.empty()) files = Engine::DataFilesUnder(Engine::Assets::Root());
    // Errors are the output; the log's own lines would repeat them.
    Engine::Log::SetStderrEnabled(false);
    size_t errors = 0;
    for (const std::string& file : files) {
        for (const Engine::LoadError& e : Engine::ValidateFile(file)) {
            std::printf("%s\n", e.Format().c_str());
            ++errors;
        }
    }
    Engine::Log::SetStderrEnabled(true);
    if (errors > 0) {
        std::fprintf(stderr, "nodreth validate: %zu error%s in %zu file%s checked\n", errors, errors == 1 ? "" : "s",
                     files.size(), files.size() == 1 ? "" : "s");
        return 1;
    }
    std::fprintf(stderr, "nodreth validate: %zu file%s, no errors\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}

} // namespace App
