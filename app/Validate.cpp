// `nodreth validate`: checks scene and asset files.
#include "app/Options.h"

#include <cstdio>

namespace App {

int RunValidate(const Options&) {
    std::fprintf(stderr, "nodreth: validate is not built yet\n");
    return 1;
}

} // namespace App
